// The mailbox exchange's documents: the request (the identity envelope with the LOS id),
// the answer read into plain values, and the address of a report page the answer lists.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answer_gate.h"
#include "server/transport.h"
#include "settings/session_identity.h"
#include "support/xml_document.h"

namespace tarnwick {

// One printable image of a report (X12): its type ("Unknown" when the answer names none) and
// its content.
struct MailboxPrintImage {
  std::string type;
  std::string content;
};

// One finished report of the answer.
struct MailboxImport {
  std::string data;  // "" when the import has no data
  std::vector<MailboxPrintImage> print_images;
};

// What the control reads of a mailbox answer.
struct MailboxAnswer {
  XmlParseError parse_error;           // error_code != 0: the answer was not a document
  std::vector<MailboxImport> imports;  // in document order
  std::vector<std::string> links;      // report page addresses as sent (not trimmed)
  std::optional<std::string> error;    // the server's error text, when it sent one
  std::string xml;    // the answer as text, for the activity log (only when asked for)
  std::string bytes;  // the answer as the server sent it (for the spool)
  // The share of the workstation's answer budget the answer took as it arrived (none for a
  // small one): held while its reports are in memory, that is until they are handed on.
  std::shared_ptr<AnswerGate::Share> share;
  bool Valid() const { return parse_error.error_code == 0; }
};

// The LOS id the request carries: "LOSX12" for an X12 LOS, else "point43" from Point 4.3
// on and "point36" before.
std::string MailboxLosId(bool x12, bool point_is_43);

// The request body: the identity envelope with <losid>, as text with its declaration.
std::string BuildMailboxXml(const SessionIdentity& identity, std::string_view los_id);

// The parse error of an answer with more markup than any answer of reports has: its
// document alone would take more memory than the workstation gives all answers together.
inline constexpr long kMailboxTooMuchMarkup = 107;
// The most elements and attributes an answer may hold.
inline constexpr std::size_t kMailboxMaxMarkup = 500'000;

// Reads a loaded answer document. A document that failed to load gives its parse error and
// nothing else. `keep_text`: the answer's text is kept too (xml), for the activity log.
MailboxAnswer ReadMailboxAnswer(const XmlDocument& answer, bool keep_text = false);
// The same from the answer's bytes (a spooled answer read back). The document is let go
// once the answer is read; an answer with more than kMailboxMaxMarkup elements and
// attributes is not read at all (parse error kMailboxTooMuchMarkup).
MailboxAnswer ReadMailboxAnswerBytes(std::string_view bytes, bool keep_text = false);

// Asks the identity's server for its finished reports and reads the answer, within the
// share of the workstation's answer budget the answer's size took; the share goes with the
// answer read (MailboxAnswer::share). A transport failure raises ControlError.
MailboxAnswer PostMailboxRequest(ServerTransport& transport, const SessionIdentity& identity,
                                 std::string_view los_id, bool keep_text = false);

// The address of a report page: URL & trimmed link & "&PID=" & provider & "&SID=" &
// subscriber & "&UID=" & user, each identifier percent-encoded. The link carries its own
// query string.
std::string ReportPageAddress(const SessionIdentity& identity, std::string_view link);

// True when a link holds more than blanks (blank links are skipped).
bool IsReportLink(std::string_view link);

}  // namespace tarnwick
