// Reading a report page's body: the PDF signature and the documents an HTML page embeds.
#include "output/report_body.h"

#include <cctype>

#include "support/ascii_text.h"

namespace tarnwick {
namespace {

// The white space HTML itself knows; unlike std::isspace, a vertical tab does not count.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':';
}

// The attribute that names the embedded document, by element; "" for any other element.
std::string_view SourceAttribute(std::string_view element) {
  // Element names match without regard to case, so "IFRAME" and "Embed" name their src too.
  if (EqualNoCase(element, "embed") || EqualNoCase(element, "iframe") ||
      EqualNoCase(element, "frame")) {
    return "src";
  }
  if (EqualNoCase(element, "object")) return "data";
  return "";
}

// Each "&amp;", in any case, becomes "&": the '&' is kept and the four letters after it skipped,
// so "r?a=1&amp;b=2" gives "r?a=1&b=2". Every other reference stays as written.
std::string UndoAmpersands(std::string_view value) {
  std::string out;
  for (size_t at = 0; at < value.size(); ++at) {
    out += value[at];
    if (value[at] == '&' && StartsWithNoCase(value.substr(at + 1), "amp;")) at += 4;
  }
  return out;
}

}  // namespace

bool IsPdfDocument(std::string_view body) {
  size_t at = 0;
  while (at < body.size() && IsSpace(body[at])) ++at;
  return body.substr(at).starts_with("%PDF-");
}

std::vector<std::string> EmbeddedDocuments(std::string_view html) {
  std::vector<std::string> found;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    ++at;
    // A comment is skipped whole, so an element written inside it is not found. A comment with no
    // "-->" ends the scan.
    if (html.substr(at).starts_with("!--")) {
      const size_t end = html.find("-->", at);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    size_t name_end = at;
    while (name_end < html.size() && IsNameChar(html[name_end])) ++name_end;
    // A closing tag or "<!DOCTYPE" yields an empty name (neither '/' nor '!' is a name character),
    // so none of its attributes is taken.
    const std::string_view wanted = SourceAttribute(html.substr(at, name_end - at));
    at = name_end;
    // The attributes, up to the end of the tag.
    while (at < html.size() && html[at] != '>') {
      while (at < html.size() && (IsSpace(html[at]) || html[at] == '/')) ++at;
      size_t attribute_end = at;
      while (attribute_end < html.size() && !IsSpace(html[attribute_end]) &&
             html[attribute_end] != '=' && html[attribute_end] != '>' &&
             html[attribute_end] != '/') {
        ++attribute_end;
      }
      const std::string_view attribute = html.substr(at, attribute_end - at);
      at = attribute_end;
      while (at < html.size() && IsSpace(html[at])) ++at;
      std::string_view value;
      if (at < html.size() && html[at] == '=') {
        ++at;
        while (at < html.size() && IsSpace(html[at])) ++at;
        // A quoted value runs to the matching quote, so a '>' inside it does not end the tag. A
        // quote never closed runs to the end of the page.
        if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
          const size_t close = html.find(html[at], at + 1);
          const size_t end = close == std::string_view::npos ? html.size() : close;
          value = html.substr(at + 1, end - at - 1);
          at = end == html.size() ? end : end + 1;
        } else {
          // An unquoted value ends at white space or '>', so "src=a.pdf>" gives "a.pdf".
          size_t end = at;
          while (end < html.size() && !IsSpace(html[end]) && html[end] != '>') ++end;
          value = html.substr(at, end - at);
          at = end;
        }
      } else if (attribute.empty()) {
        // With no name and no '=' (a stray quote, say), nothing else would move `at`, and the loop
        // would never end.
        if (at < html.size() && html[at] != '>') ++at;  // a stray character: step over it
        continue;
      }
      // Each matching attribute with a non-blank value is kept, so one tag may add more than one
      // document.
      if (!wanted.empty() && EqualNoCase(attribute, wanted) && !TrimWhitespace(value).empty()) {
        found.push_back(UndoAmpersands(value));
      }
    }
  }
  return found;
}

}  // namespace tarnwick
