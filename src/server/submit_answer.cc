// Posting an order and reading the server's answer.
#include "server/submit_answer.h"

#include "support/xml_helpers.h"

namespace tarnwick {

SubmitVerdict ReadSubmitAnswer(const XmlDocument& answer, bool point_order) {
  // The parse error is checked before any node is read.
  if (answer.ParseError().error_code != 0) {
    return {SubmitVerdictKind::kInvalidAnswer, kSubmitInvalidText};
  }
  const pugi::xml_node top = answer.Node();
  // Only the exact text "Success" is accepted; "success" or padded text falls through to a
  // refusal.
  if (GetNodeText(top, "root/interfaces/interface/status", "") == "Success") {
    return {SubmitVerdictKind::kAccepted, kSubmitAcceptedText};
  }
  std::string reason = GetNodeText(top, "root/interfaces/interface/error", "");
  // A refusal must still say something: "Error: " alone tells the user nothing.
  if (reason.find_first_not_of(" \t\r\n") == std::string::npos)
    reason = point_order ? kSubmitNoReasonText : kSubmitNoReasonLosText;
  return {SubmitVerdictKind::kRefused, "Error: " + reason};
}

SubmitAnswer PostOrder(ServerTransport& transport, std::string_view base_url,
                       std::string_view request, bool point_order) {
  XmlDocument answer;
  transport.PostXml(base_url, kSubmitPath, request, answer);
  SubmitAnswer read{ReadSubmitAnswer(answer, point_order), ""};
  // The raw XML is kept only for parsed answers, so an invalid answer leaves xml as "" for the
  // log.
  if (read.verdict.kind != SubmitVerdictKind::kInvalidAnswer) read.xml = answer.Xml();
  return read;
}

}  // namespace tarnwick
