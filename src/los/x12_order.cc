// Reading an X12 833 order: separators, the applicant's values, the last-name comparison and
// the request document.
#include "los/x12_order.h"

#include <algorithm>
#include <optional>

#include "los/point_export.h"
#include "server/login_exchange.h"
#include "support/name_suffix.h"
#include "support/xml_helpers.h"

namespace tarnwick {

namespace {

// The one or two (CR LF) characters just before position at, as a terminator.
std::string TerminatorBefore(std::string_view text, size_t at) {
  if (at >= 2 && text.substr(at - 2, 2) == "\r\n") return "\r\n";
  if (at >= 1) return std::string(1, text[at - 1]);
  return "";
}

// The value starting at from: up to the next terminator or element separator, whichever
// comes first; none when neither follows.
std::optional<std::string_view> ValueAt(std::string_view text, size_t from,
                                        const X12Separators& separators) {
  const size_t end =
      std::min(text.find(separators.terminator, from), text.find(separators.element, from));
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(from, end - from);
}

// The value after marker, searched from from; none when the marker is not there.
std::optional<std::string_view> ValueAfter(std::string_view text, size_t from,
                                           const std::string& marker,
                                           const X12Separators& separators) {
  const size_t at = text.find(marker, from);
  if (at == std::string_view::npos) return std::nullopt;
  return ValueAt(text, at + marker.size(), separators);
}

// Where the next line starting with "LX", `e` and `number` (the loop marker in either case)
// begins, at or after from; npos when none does. A line starts after a CR or an LF. Searched
// for rather than walked line by line: an order of one applicant has no second loop, and the
// whole rest of a large file is passed over at the speed of a memory search.
size_t NextLoopLine(std::string_view text, size_t from, char e, char number) {
  const char upper[] = {'X', e, number};
  const char lower[] = {'x', e, number};
  const std::string_view marks[] = {{upper, 3}, {lower, 3}};
  size_t found[] = {from, from};
  while (true) {
    for (size_t i = 0; i < 2; ++i) {
      if (found[i] != std::string_view::npos && found[i] <= from) {
        found[i] = text.find(marks[i], from + 1);
      }
    }
    const size_t at = std::min(found[0], found[1]);
    if (at == std::string_view::npos) return at;
    const size_t line = at - 1;
    const char before = line == 0 ? '\n' : text[line - 1];
    if ((text[line] == 'L' || text[line] == 'l') && (before == '\r' || before == '\n') &&
        line >= from) {
      return line;
    }
    from = at;
  }
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

X12Separators FindX12Separators(std::string_view text) {
  X12Separators separators;
  if (text.starts_with("ISA")) {
    if (text.size() >= 4) separators.element = std::string(1, text[3]);
    if (text.size() >= 107 && text.substr(105, 2) == "\r\n") {
      separators.terminator = "\r\n";
    } else if (text.size() >= 106) {
      separators.terminator = std::string(1, text[105]);
    }
  } else if (text.starts_with("ST")) {
    if (text.size() >= 3) separators.element = std::string(1, text[2]);
    size_t at = text.find("BMG");
    if (at == std::string_view::npos) at = text.find("BGN");
    if (at != std::string_view::npos) separators.terminator = TerminatorBefore(text, at);
  }
  return separators;
}

X12OrderFacts ParseX12Order(std::string_view text) {
  X12OrderFacts facts;
  const X12Separators separators = FindX12Separators(text);
  // Without both separators no segment can be told from the next.
  if (separators.element.empty() || separators.terminator.empty()) return facts;
  const std::string& e = separators.element;
  const size_t loop = text.find("LX" + e + "1" + separators.terminator);
  if (loop == std::string_view::npos) return facts;

  const size_t in1 = text.find("IN1" + e, loop);
  if (in1 != std::string_view::npos) {
    if (auto id = ValueAfter(text, in1, "SY" + e, separators)) facts.id = *id;
  }
  if (auto first = ValueAfter(text, loop, "IN2" + e + "02" + e, separators)) {
    facts.name = std::string(*first) + " ";
  }
  if (auto last = ValueAfter(text, loop, "IN2" + e + "05" + e, separators)) facts.name += *last;
  return facts;
}

bool X12LastNamesDiffer(std::string_view text) {
  // The first line tells the element separator.
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  char e = '~';
  if (first_line.starts_with("ISA") && first_line.size() >= 4) {
    e = first_line[3];
  } else if ((first_line.starts_with("GS") || first_line.starts_with("ST")) &&
             first_line.size() >= 3) {
    e = first_line[2];
  }
  // A segment terminator left at the end of a line ("~", or the one the file declares) is
  // no part of the name.
  const std::string terminator = FindX12Separators(text).terminator;
  const std::string loop1 = std::string("LX") + e + "1";
  const std::string loop2 = std::string("LX") + e + "2";
  const std::string last_name = std::string("IN2") + e + "05" + e;

  // A file on one line has no segment at the start of a line but its first.
  if (first_line.size() == text.size()) return false;
  std::string names[2];
  int loop = -1;
  size_t at = 0;
  while (at < text.size() && (names[0].empty() || names[1].empty())) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // CR LF, a lone CR and a lone LF each end one line.
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);

    const std::string head = Upper(line.substr(0, 4));
    // The applicant's name is known and the co-applicant's loop not reached: the lines up to
    // it can change nothing.
    if (!names[0].empty() && loop != 1 && head != loop2) {
      at = NextLoopLine(text, at, e, '2');
      continue;
    }
    if (head == loop1) {
      loop = 0;
    } else if (head == loop2) {
      loop = 1;
    } else if (loop >= 0 && line.starts_with(last_name) && names[loop].empty()) {
      std::string_view name = line.substr(last_name.size());
      if (name.ends_with('~') || (terminator.size() == 1 && name.ends_with(terminator))) {
        name.remove_suffix(1);
      }
      names[loop] = StripNameSuffix(name);
    }
  }
  return !names[0].empty() && !names[1].empty() && Upper(names[0]) != Upper(names[1]);
}

pugi::xml_node BuildX12Request(XmlDocument& document, const SessionIdentity& identity,
                               const UserSettings& settings, std::string_view text) {
  BuildLoginDocument(document, identity, kX12LosId);
  const pugi::xml_node exports =
      CreateNodePath(document.Node(), "root/interfaces/interface/exports");
  const pugi::xml_node order = CreateChildNode(exports, "export", false, "");
  if (!settings.AskRequestType) {
    SetNodeText(order, "alwaysusejoint", settings.AlwaysUseJoint);
    SetNodeText(order, "usemaritialstatus", settings.UseLOSMaritialStatus);
  }
  SetNodeText(order, "dontusealladdresssandemployments", !settings.UseAllAddAndEmp);
  SetNodeCDATA(order, "data", XmlCarriable(text));
  return exports;
}

}  // namespace tarnwick
