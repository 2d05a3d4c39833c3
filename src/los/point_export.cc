// Reading Point's export record and building its request document.
#include "los/point_export.h"

#include <fmt/format.h>

#include "server/login_exchange.h"
#include "support/ascii_text.h"
#include "support/name_suffix.h"
#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

// Field positions of each interface.
struct PointPositions {
  // Indexes into the tab-split record: the three fields joined into the description, and the two
  // last names that LastNamesDiffer compares.
  size_t display[3];
  size_t borrower_last_name;
  size_t coborrower_last_name;
};
// The borrower's last name is also the second display field. The co-borrower's last name is the
// highest position, so point36 needs 56 fields and point43 needs 239.
constexpr PointPositions kPoint36Positions = {{1, 2, 3}, 2, 55};
constexpr PointPositions kPoint43Positions = {{76, 78, 80}, 78, 238};

const PointPositions& PositionsOf(bool point_is_43) {
  return point_is_43 ? kPoint43Positions : kPoint36Positions;
}

// A position past the end reads as empty rather than indexing out of range.
std::string_view FieldAt(const std::vector<std::string>& fields, size_t position) {
  return position < fields.size() ? std::string_view(fields[position]) : std::string_view();
}

// Only spaces are trimmed; tabs stay. An all-blank text gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first line of the text: up to the first CR or LF.
std::string_view FirstLine(std::string_view text) {
  // With no line end, find_first_of gives npos, and substr then takes the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

std::string XmlCarriable(std::string_view record) {
  std::string out(record);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are left alone, so multi-byte UTF-8 passes through unchanged; only
    // C0 controls other than TAB, LF and CR become '?'.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') c = '?';
  }
  return out;
}

std::string_view PointInterfaceName(bool point_is_43) {
  return point_is_43 ? kPoint43 : kPoint36;
}

std::vector<std::string> SplitExportRecord(std::string_view line) {
  std::vector<std::string> fields;
  // Each TAB ends a field, and whatever follows the last TAB is the final field. For example,
  // "a\t\tb" gives "a", "", "b", and "a\t" gives "a", "".
  for (size_t at = 0;;) {
    const size_t tab = line.find('\t', at);
    // On the last field tab is npos, so tab - at is a count past the end and substr takes the
    // rest.
    fields.emplace_back(line.substr(at, tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

bool LastNamesDiffer(const std::vector<std::string>& fields, bool point_is_43) {
  const PointPositions& at = PositionsOf(point_is_43);
  const std::string_view coborrower = TrimBlanks(FieldAt(fields, at.coborrower_last_name));
  // With no co-borrower last name there is nothing to differ from, whatever the borrower's name
  // is.
  if (coborrower.empty()) return false;
  const std::string_view borrower = TrimBlanks(FieldAt(fields, at.borrower_last_name));
  return Lower(StripNameSuffix(borrower)) != Lower(StripNameSuffix(coborrower));
}

std::variant<PointOrder, PointExportProblem> ReadPointExport(std::string_view text,
                                                             std::string_view file_path,
                                                             bool point_is_43) {
  // Only an empty text is reported as a 0-byte file; a text holding just a line end goes on to the
  // field-count check.
  if (text.empty())
    return PointExportProblem{fmt::format("Error opening {} file (0 bytes)", file_path)};
  PointOrder order;
  // Only the first line is the order; any later lines are ignored.
  order.record = FirstLine(text);
  order.fields = SplitExportRecord(order.record);
  const PointPositions& at = PositionsOf(point_is_43);
  // The co-borrower's position is the highest one read, so passing this check also covers field 0
  // and all three display fields.
  const size_t needed = at.coborrower_last_name + 1;
  if (order.fields.size() < needed) {
    return PointExportProblem{fmt::format(
        "Error reading {}: the order has {} fields where Point's {} export has at least {}. "
        "Check the Point interface settings and export the order again.",
        file_path, order.fields.size(), PointInterfaceName(point_is_43), needed)};
  }
  order.key = order.fields[0];
  // Once the field count is met, description is always set here.
  order.description = fmt::format("File: {} {} {}", order.fields[at.display[0]],
                                  order.fields[at.display[1]], order.fields[at.display[2]]);
  order.last_names_differ = LastNamesDiffer(order.fields, point_is_43);
  return order;
}

pugi::xml_node BuildPointRequest(XmlDocument& document, const SessionIdentity& identity,
                                 bool point_is_43, const UserSettings& settings,
                                 std::string_view record) {
  // The login envelope comes first. CreateNodePath then builds, or reaches, the export element
  // beneath the document node.
  BuildLoginDocument(document, identity, PointInterfaceName(point_is_43));
  const pugi::xml_node order =
      CreateNodePath(document.Node(), "root/interfaces/interface/exports/export");
  // When AskRequestType is on, the alwaysusejoint and usemaritialstatus elements are not written
  // at all.
  if (!settings.AskRequestType) {
    SetNodeText(order, "alwaysusejoint", settings.AlwaysUseJoint);
    SetNodeText(order, "usemaritialstatus", settings.UseLOSMaritialStatus);
  }
  SetNodeText(order, "includezerobalances", settings.IncludeZeroBalances);
  // The element is named for the negative, so UseAllAddAndEmp true writes false.
  SetNodeText(order, "dontusealladdresssandemployments", !settings.UseAllAddAndEmp);
  SetNodeCDATA(order, "data", XmlCarriable(record));
  return order;
}

PointOrderPlan PlanPointOrder(const UserSettings& settings, bool products_loaded,
                              bool card_required, bool last_names_differ) {
  PointOrderPlan plan;
  // The joint-or-separate question is asked only when the last names differ and AskRequestType is
  // on.
  plan.ask_joint_type = last_names_differ && settings.AskRequestType;
  // For example, with products loaded, no prompts, no card required and equal last names, the plan
  // is automatic and no status is set.
  if (products_loaded && !settings.PromptForProduct && !settings.PromptForCreditCard &&
      !card_required && !plan.ask_joint_type) {
    plan.automatic = true;
    return plan;
  }
  // The product status wins. The card status is used only when the product list is not shown, so
  // an unloaded list plus a required card shows both panels with "Please Select a Product:".
  if (!products_loaded || settings.PromptForProduct) {
    plan.show_products = true;
    plan.status = "Please Select a Product:";
  }
  if (settings.PromptForCreditCard || card_required) {
    plan.show_card = true;
    if (!plan.show_products) plan.status = "Enter Credit Card Information:";
  }
  return plan;
}

}  // namespace tarnwick
