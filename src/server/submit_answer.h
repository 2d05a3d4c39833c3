// The order submission ("interface/PostLOSRequest.asp"): the post of one order, the server's
// verdict on it and what the control shows for it.
#pragma once

#include <string>
#include <string_view>

#include "server/transport.h"
#include "support/xml_document.h"

namespace tarnwick {

inline constexpr const char* kSubmitPath = "interface/PostLOSRequest.asp";
inline constexpr const char* kSubmitAcceptedText = "File successfully sent to the server";
inline constexpr const char* kSubmitInvalidText = "Error: Invalid Response from Server";
inline constexpr const char* kSubmitSendingText = "File being sent to Server";
// Shown after "Error: " for a refusal that carries no text of its own: of a Point order, and
// of an order of another LOS (an X12 order file).
inline constexpr const char* kSubmitNoReasonText =
    "The server refused the order without giving a reason. Export the order from Point again, "
    "or call the provider if it is refused again.";
inline constexpr const char* kSubmitNoReasonLosText =
    "The server refused the order without giving a reason. Export the order from your LOS "
    "again, or call the provider if it is refused again.";

enum class SubmitVerdictKind {
  kAccepted,       // status "Success", exactly: scanning resumes
  kRefused,        // any other status, or none: "Continue Scanning" is offered
  kInvalidAnswer,  // the answer is not XML: the export file stays for another try
};

struct SubmitVerdict {
  SubmitVerdictKind kind = SubmitVerdictKind::kInvalidAnswer;
  // lblStatus: the success text, "Error: " and the server's error text (or, when it sent
  // none, a reason of ours), or the invalid-answer text.
  std::string status_text;
  // The export file has had its answer and goes (accepted or refused orders).
  bool AnswerCame() const { return kind != SubmitVerdictKind::kInvalidAnswer; }

  bool operator==(const SubmitVerdict&) const = default;
};

// Reads the answer as loaded into a document (its parse error tells an answer that is not
// XML); `point_order` says whether the order came from Point or from another LOS.
SubmitVerdict ReadSubmitAnswer(const XmlDocument& answer, bool point_order);

// The answer to one posted order.
struct SubmitAnswer {
  SubmitVerdict verdict;
  // The answer as text, for the activity log; "" when it was not XML.
  std::string xml;
};

// Posts an order's request to the server at base_url and reads the answer (`point_order`:
// whether the order came from Point or from another LOS). A transport failure raises
// ControlError: the order was not answered.
SubmitAnswer PostOrder(ServerTransport& transport, std::string_view base_url,
                       std::string_view request, bool point_order);

}  // namespace tarnwick
