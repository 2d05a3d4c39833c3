// The XML document over pugixml: decoding of received bytes, the checks that make a load as
// strict about the document's shape as a DOM parser is, and XPath selection.
#include "support/xml_document.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "support/control_error.h"
#include "support/xml_encoding.h"

namespace tarnwick {
namespace {

// Comments, processing instructions, the declaration and a DOCTYPE stay in the tree so that
// Xml() gives them back. Fragment mode keeps text found outside the root element, which the
// shape checks then refuse instead of dropping it unseen.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                   pugi::parse_fragment;

constexpr std::string_view kInvalidCharacter = "An invalid character was found in text content.";

// The characters XML 1.0 allows in a document.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The offset of the first byte that is not well-formed UTF-8 or starts a character XML does
// not allow, or npos. The parser trusts its input on both counts.
size_t FirstInvalidCharacter(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    char32_t c = lead;
    char32_t minimum = 0;
    if (lead >= 0xF0 && lead < 0xF5) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0x80) {
      return i;
    }
    if (i + length > text.size()) return i;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || !IsXmlChar(c)) return i;
    i += length;
  }
  return std::string_view::npos;
}

// pugixml hands out node offsets that point at the name after "<" or "<?"; a report reads
// better when it points at the "<".
size_t MarkupStart(std::string_view text, pugi::xml_node node) {
  const ptrdiff_t offset = node.offset_debug();
  if (offset < 0) return 0;
  size_t at = std::min(static_cast<size_t>(offset), text.size());
  const size_t open = text.rfind('<', at);
  return open == std::string_view::npos ? at : open;
}

// Collects serialised output in a string.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The compiled expression, or a ControlError naming it and why it is refused.
pugi::xpath_query CompileNodeQuery(std::string_view xpath, const char* source) {
  if (xpath.find('\0') != std::string_view::npos) {
    throw ControlError(kErrXmlDom, "Invalid XPath expression: it contains a NUL character", source);
  }
  const std::string expression(xpath);
  try {
    pugi::xpath_query query(expression.c_str());
    if (query.return_type() != pugi::xpath_type_node_set) {
      throw ControlError(kErrXmlDom,
                         fmt::format("The XPath expression \"{}\" does not select nodes", xpath),
                         source);
    }
    return query;
  } catch (const pugi::xpath_exception& error) {
    throw ControlError(kErrXmlDom,
                       fmt::format("Invalid XPath expression \"{}\": {} at character {}", xpath,
                                   error.result().description(), error.result().offset + 1),
                       source);
  }
}

}  // namespace

bool XmlDocument::LoadXml(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return Parse(text);
}

bool XmlDocument::LoadXmlBytes(std::string_view bytes) {
  // An answer of many megabytes is parsed from the bytes as they came when it can be.
  if (const std::optional<std::string_view> utf8 = AsUtf8Xml(bytes)) return Parse(*utf8);
  const Decoded decoded = DecodeXmlBytes(bytes);
  if (!decoded.ok) return Fail(decoded.code, decoded.reason, "", 0);
  return Parse(decoded.text);
}

bool XmlDocument::Parse(std::string_view text) {
  document_.reset();
  if (const size_t bad = FirstInvalidCharacter(text); bad != std::string_view::npos) {
    return Fail(kXmlErrInvalidCharacter, std::string(kInvalidCharacter), text, bad);
  }
  const pugi::xml_parse_result result =
      document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    return Fail(result.status, result.description(), text, static_cast<size_t>(result.offset));
  }

  // The shape a document must have, which fragment mode leaves to us: at most a declaration
  // at the very start, exactly one element, no text outside it.
  pugi::xml_node root;
  for (pugi::xml_node child : document_.children()) {
    switch (child.type()) {
      case pugi::node_declaration:
        if (child != document_.first_child() || !text.starts_with("<?xml")) {
          return Fail(kXmlErrDeclaration, "Invalid xml declaration.", text,
                      MarkupStart(text, child));
        }
        break;
      case pugi::node_element:
        if (root) {
          return Fail(kXmlErrMultipleRoots, "Only one top level element is allowed.", text,
                      MarkupStart(text, child));
        }
        root = child;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return Fail(kXmlErrInvalidTopLevel, "Invalid at the top level of the document.", text,
                    static_cast<size_t>(std::max<ptrdiff_t>(child.offset_debug(), 0)));
      default:
        break;
    }
  }
  if (!root) {
    return Fail(pugi::status_no_document_element, "XML document must have a top level element.",
                text, text.size());
  }

  // The text is UTF-8 from here on, whatever the bytes were; a declaration naming another
  // encoding would mislabel Xml().
  if (pugi::xml_node first = document_.first_child(); first.type() == pugi::node_declaration) {
    first.remove_attribute("encoding");
  }
  parse_error_ = XmlParseError{};
  return true;
}

void XmlDocument::FailLoad(long code, std::string reason) {
  document_.reset();
  parse_error_ = XmlParseError{code == 0 ? kXmlErrDownloadFailed : code, std::move(reason), 0, 0};
}

bool XmlDocument::Fail(long code, std::string reason, std::string_view text, size_t offset) {
  document_.reset();
  parse_error_ = XmlParseError{code, std::move(reason), 1, 1};
  // A line ends at LF, CR LF or a lone CR; positions count characters, not UTF-8 bytes.
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++parse_error_.line;
      parse_error_.linepos = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++parse_error_.linepos;
    }
  }
  return false;
}

pugi::xml_node XmlDocument::StartDocument(std::string_view root_name, bool with_declaration) {
  if (!IsXmlName(root_name)) {
    throw ControlError(kErrXmlDom, fmt::format("\"{}\" is not a valid element name", root_name),
                       "StartDocument");
  }
  document_.reset();
  parse_error_ = XmlParseError{};
  if (with_declaration) {
    document_.append_child(pugi::node_declaration).append_attribute("version").set_value("1.0");
  }
  return document_.append_child(std::string(root_name).c_str());
}

std::string XmlDocument::Xml() const {
  StringWriter writer;
  document_.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.Take();
}

pugi::xml_node XmlDocument::SelectSingleNode(std::string_view xpath) const {
  return tarnwick::SelectSingleNode(document_, xpath);
}

std::vector<pugi::xml_node> XmlDocument::SelectNodes(std::string_view xpath) const {
  return tarnwick::SelectNodes(document_, xpath);
}

pugi::xpath_node SelectSingleXPathNode(pugi::xml_node node, std::string_view xpath,
                                       const char* source) {
  RequireNode(node, source);
  return CompileNodeQuery(xpath, source).evaluate_node(node);
}

pugi::xml_node SelectSingleNode(pugi::xml_node node, std::string_view xpath) {
  return SelectSingleXPathNode(node, xpath, "SelectSingleNode").node();
}

std::vector<pugi::xml_node> SelectNodes(pugi::xml_node node, std::string_view xpath) {
  RequireNode(node, "SelectNodes");
  pugi::xpath_node_set hits = CompileNodeQuery(xpath, "SelectNodes").evaluate_node_set(node);
  hits.sort();
  std::vector<pugi::xml_node> nodes;
  nodes.reserve(hits.size());
  for (const pugi::xpath_node& hit : hits) {
    if (hit.node()) nodes.push_back(hit.node());
  }
  return nodes;
}

void RequireNode(pugi::xml_node node, const char* source) {
  if (!node) {
    throw ControlError(kErrObjectNotSet, "Object variable or With block variable not set", source);
  }
}

bool IsXmlName(std::string_view name) {
  auto is_start = [](unsigned char c) {
    return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
  };
  auto is_part = [&](unsigned char c) {
    return is_start(c) || std::isdigit(c) || c == '.' || c == '-';
  };
  return !name.empty() && is_start(static_cast<unsigned char>(name.front())) &&
         std::all_of(name.begin(), name.end(), [&](char c) { return is_part(c); });
}

pugi::xml_node CreateElement(pugi::xml_node parent, std::string_view name) {
  RequireNode(parent, "CreateElement");
  if (!IsXmlName(name)) {
    throw ControlError(kErrXmlDom, fmt::format("\"{}\" is not a valid element name", name),
                       "CreateElement");
  }
  if (parent.type() == pugi::node_document &&
      parent.find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; })) {
    throw ControlError(kErrXmlDom, "Only one top level element is allowed in an XML document.",
                       "CreateElement");
  }
  pugi::xml_node element = parent.append_child(std::string(name).c_str());
  if (!element) {
    throw ControlError(kErrXmlDom, fmt::format("Cannot add element \"{}\" here", name),
                       "CreateElement");
  }
  return element;
}

pugi::xml_node CreateCDATASection(pugi::xml_node parent, std::string_view value) {
  RequireNode(parent, "CreateCDATASection");
  pugi::xml_node section;
  if (parent.type() == pugi::node_element) section = parent.append_child(pugi::node_cdata);
  if (!section) {
    throw ControlError(kErrXmlDom, "A CDATA section can only be added to an element",
                       "CreateCDATASection");
  }
  section.set_value(value.data(), value.size());
  return section;
}

}  // namespace tarnwick
