// The mailbox exchange's documents.
#include "server/mailbox_answer.h"

#include "platform/http_client_encoding.h"
#include "server/login_exchange.h"
#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

constexpr const char* kImportsPath = "root/interfaces/interface/imports/import";
constexpr const char* kLinksPath = "root/interfaces/interface/links/link";
constexpr const char* kErrorPath = "root/interfaces/interface/error";

// Blanks (not tabs) trimmed from both ends, as the links are compared.
std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The elements and attributes the bytes can hold at most: every "<" may open an element (or
// a text between two), every "=" inside a tag may give an attribute. Counts bytes, so it
// overcounts (a "<" inside a comment or CDATA counts too), never undercounts.
std::size_t MarkupUpperBound(std::string_view bytes) {
  std::size_t count = 0;
  bool in_tag = false;
  for (const char c : bytes) {
    if (c == '<') {
      ++count;
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (c == '=' && in_tag) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::string MailboxLosId(bool x12, bool point_is_43) {
  if (x12) return "LOSX12";
  return point_is_43 ? "point43" : "point36";
}

std::string BuildMailboxXml(const SessionIdentity& identity, std::string_view los_id) {
  return BuildLoginXml(identity, los_id);
}

MailboxAnswer ReadMailboxAnswer(const XmlDocument& answer, bool keep_text) {
  MailboxAnswer read;
  read.parse_error = answer.ParseError();
  if (!read.Valid()) return read;
  if (keep_text) read.xml = answer.Xml();
  for (pugi::xml_node node : answer.SelectNodes(kImportsPath)) {
    MailboxImport import{GetNodeText(node, "data", ""), {}};
    for (pugi::xml_node image : SelectNodes(node, "printimages/printimage")) {
      import.print_images.push_back(
          {GetAttributeText(image, "type", "Unknown"), GetNodeText(image, ".", "")});
    }
    read.imports.push_back(std::move(import));
  }
  for (pugi::xml_node link : answer.SelectNodes(kLinksPath)) {
    read.links.push_back(GetNodeText(link, ".", ""));
  }
  if (pugi::xml_node error = answer.SelectSingleNode(kErrorPath)) {
    read.error = GetNodeText(error, ".", "");
  }
  return read;
}

MailboxAnswer ReadMailboxAnswerBytes(std::string_view bytes, bool keep_text) {
  if (MarkupUpperBound(bytes) > kMailboxMaxMarkup) {
    MailboxAnswer refused;
    refused.parse_error = {kMailboxTooMuchMarkup,
                           "The answer holds more than " + std::to_string(kMailboxMaxMarkup) +
                               " elements and attributes, more than any answer of reports; it "
                               "was not read. Ask the provider to send the reports again.",
                           0, 0};
    return refused;
  }
  XmlDocument document;
  document.LoadXmlBytes(bytes);
  return ReadMailboxAnswer(document, keep_text);
}

MailboxAnswer PostMailboxRequest(ServerTransport& transport, const SessionIdentity& identity,
                                 std::string_view los_id, bool keep_text) {
  HttpClientResponse response =
      transport.PostXmlUnread(identity.url, kMailboxPath, BuildMailboxXml(identity, los_id));
  MailboxAnswer read = ReadMailboxAnswerBytes(response.body, keep_text);
  read.bytes = std::move(response.body);
  // The document is gone; the bytes and the reports read out stay within the share.
  read.share = std::move(response.share);
  return read;
}

std::string ReportPageAddress(const SessionIdentity& identity, std::string_view link) {
  // The link brings its own query; the identity joins it encoded, as every query does.
  return identity.url + std::string(TrimBlanks(link)) + "&" +
         EncodeForm({{"PID", identity.provider_id},
                     {"SID", identity.subscriber_id},
                     {"UID", identity.user_id}});
}

bool IsReportLink(std::string_view link) {
  return !TrimBlanks(link).empty();
}

}  // namespace tarnwick
