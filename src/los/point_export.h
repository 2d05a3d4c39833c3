// The order Point exports: the first line of its export file, the fields the control reads
// from that record, the order's request document, and whether it goes out at once or
// through the order panel.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/session_identity.h"
#include "settings/user_settings.h"
#include "support/xml_document.h"

namespace tarnwick {

inline constexpr std::string_view kPointExportFileName = "TELMARO.EXP";
inline constexpr std::string_view kPoint36 = "point36";
inline constexpr std::string_view kPoint43 = "point43";

// "point43" for Point 4.3 or later, else "point36": the interface the record follows and the
// losid the order carries.
std::string_view PointInterfaceName(bool point_is_43);

// The record split at TAB (an empty line gives one empty field).
std::vector<std::string> SplitExportRecord(std::string_view line);

// True when the co-borrower has a last name (trimmed) that differs from the borrower's once
// a trailing suffix word is stripped from both and letter case is ignored. Positions beyond
// the record read as empty.
bool LastNamesDiffer(const std::vector<std::string>& fields, bool point_is_43);

// One order as read from the export file.
struct PointOrder {
  std::string record;               // the first line, as the "data" element carries it
  std::vector<std::string> fields;  // the record split at TAB
  std::string key;                  // field 0: the borrower file the report comes back to
  // "File: " and the three display fields; none when the record is too short for them.
  std::optional<std::string> description;
  bool last_names_differ = false;
};

// Why an export file yields no order: the text for lblStatus.
struct PointExportProblem {
  std::string message;
};

// Reads the export file's text (decoded from the file's ANSI bytes) found at file_path (the
// Windows path shown in messages). An empty file, and a record too short to hold the
// co-borrower's last name, give a problem instead of an order.
std::variant<PointOrder, PointExportProblem> ReadPointExport(std::string_view text,
                                                             std::string_view file_path,
                                                             bool point_is_43);

// The text with the control characters XML 1.0 cannot hold (other than TAB, CR and LF)
// turned into "?".
std::string XmlCarriable(std::string_view record);

// Fills document with the order's request: the login envelope with the interface's losid,
// then interfaces/interface/exports/export holding alwaysusejoint and usemaritialstatus
// (only when AskRequestType is off), includezerobalances, dontusealladdresssandemployments
// and the record as CDATA in "data". Returns the export element. A record holding "]]>" is
// carried in as many CDATA sections as it needs; characters XML cannot carry at all
// (control characters other than TAB) are sent as "?".
pugi::xml_node BuildPointRequest(XmlDocument& document, const SessionIdentity& identity,
                                 bool point_is_43, const UserSettings& settings,
                                 std::string_view record);

// How an order that has been read goes on.
struct PointOrderPlan {
  bool automatic = false;       // sent at once, with DefaultProductID as its product
  bool ask_joint_type = false;  // Submit asks for a joint or separate report first
  bool show_products = false;   // the product list is shown
  bool show_card = false;       // the card panel is shown
  // lblStatus on the panel; none leaves the text it has.
  std::optional<std::string> status;

  bool operator==(const PointOrderPlan&) const = default;
};

// Automatic when the product list loaded and neither a product, a card nor a report type must
// be asked for; otherwise the panel, with the product list when it did not load or is asked
// for, and the card panel when a card is asked for or the product needs one.
PointOrderPlan PlanPointOrder(const UserSettings& settings, bool products_loaded,
                              bool card_required, bool last_names_differ);

}  // namespace tarnwick
