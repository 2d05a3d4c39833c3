// The order an X12 LOS exports as an ANSI X12 833 file: its separators, the few values the
// control shows (applicant's name and identification number), whether the applicants' last
// names differ, and the order's request document, which carries the file whole.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "settings/session_identity.h"
#include "settings/user_settings.h"
#include "support/xml_document.h"

namespace tarnwick {

// The files an X12 LOS exports, matched in its export folder.
inline constexpr std::string_view kX12OrderPattern = "*.833";
// What an order file taken up is renamed with while its control holds it (with a claim on it):
// a file of that name that nobody claims was held by a control that died, and is an order
// again.
inline constexpr std::string_view kHeldOrderSuffix = ".taken";
inline constexpr std::string_view kHeldOrderPattern = "*.833.taken";
// What an order file that was not sent (refused, unreadable, not answered) is set aside as.
inline constexpr std::string_view kKeptOrderSuffix = ".failed";
// The losid X12 orders carry.
inline constexpr std::string_view kX12LosId = "LOSX12";

// The separators a file declares; empty when it declares none.
struct X12Separators {
  std::string element;
  std::string terminator;

  bool operator==(const X12Separators&) const = default;
};

// From an ISA header: element separator at position 4, terminator at 106 (with 107 when the
// two are CR LF). From a file starting with ST: element separator at position 3, terminator
// the one or two (CR LF) characters before the first BMG, else before the first BGN, else
// none. Anything else declares nothing.
X12Separators FindX12Separators(std::string_view text);

// What the order panel shows of an order; "" for what is not found.
struct X12OrderFacts {
  std::string name;  // first name & " " & last name, each part only when found
  std::string id;    // the applicant's identification number (IN1 ... SY)

  bool operator==(const X12OrderFacts&) const = default;
};

// Reads the applicant's values from the first LX*1 loop on; without that loop, or without
// declared separators, nothing is found. A value ends at the next segment terminator or at
// the next element separator, whichever comes first. The search stops at the values, so
// the rest of a long file is not read.
X12OrderFacts ParseX12Order(std::string_view text);

// Line-based: the applicant's (loop LX*1) and co-applicant's (loop LX*2) last names, from
// lines starting "IN2" E "05" E, stripped of a trailing name suffix; true only when both are
// there and differ without regard to case. A file whose segments are not on lines of their
// own gives false.
bool X12LastNamesDiffer(std::string_view text);

// Fills document with the order's request: the login envelope with losid "LOSX12", then
// interfaces/interface/exports/export holding alwaysusejoint and usemaritialstatus (only
// when AskRequestType is off), dontusealladdresssandemployments, and the whole file text as
// CDATA in "data". Returns the exports element.
pugi::xml_node BuildX12Request(XmlDocument& document, const SessionIdentity& identity,
                               const UserSettings& settings, std::string_view text);

}  // namespace tarnwick
