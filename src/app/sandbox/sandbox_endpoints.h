// The sandbox provider's endpoints: one function per page of the provider's server, each
// turning a request into an answer against the shared state, without sockets.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/sandbox/sandbox_state.h"
#include "platform/http_client_encoding.h"

namespace tarnwick::sandbox {

// Paths below the server's base address, in the letter case the workstation uses.
inline constexpr const char* kLoginPath = "Tarnwick/Login.asp";
inline constexpr const char* kChangePasswordPath = "Tarnwick/LOSChangePassword.asp";
inline constexpr const char* kProductListXmlPath = "Tarnwick/GetProductListXML.asp";
inline constexpr const char* kProductListIniPath = "Tarnwick/GetProductListINI.asp";
inline constexpr const char* kHostPagePath = "Tarnwick/Tarnwick.asp";
inline constexpr const char* kLosListPath = "Tarnwick/LOSList.XML";
inline constexpr const char* kPostLosRequestPath = "interface/PostLOSRequest.asp";
inline constexpr const char* kMailboxPath = "Interface/GetLOSMailbox.asp";
inline constexpr const char* kReportPagePath = "Tarnwick/Report.asp";
inline constexpr const char* kReportPdfPath = "Tarnwick/ViewPDF.asp";

// One request as a page of the provider's server sees it.
struct SandboxCall {
  std::string method;
  std::string path;
  // Values of the query string and of a form body, decoded, in the order they came.
  std::vector<FormField> values;
  std::string body;
  // "http://127.0.0.1:PORT/": where the page itself is served.
  std::string base_url;

  // The first value of that name, compared without regard to case as the server's pages
  // read their request values; "" when there is none.
  std::string Value(std::string_view name) const;
};

struct SandboxReply {
  int status = 200;
  std::string content_type = "text/xml; charset=utf-8";
  std::string body;
};

using SandboxHandler = SandboxReply (*)(SandboxState& state, const SandboxCall& call);

SandboxReply HandleLogin(SandboxState& state, const SandboxCall& call);
SandboxReply HandleChangePassword(SandboxState& state, const SandboxCall& call);
SandboxReply HandleProductListXml(SandboxState& state, const SandboxCall& call);
SandboxReply HandleProductListIni(SandboxState& state, const SandboxCall& call);
SandboxReply HandleHostPage(SandboxState& state, const SandboxCall& call);
SandboxReply HandleLosList(SandboxState& state, const SandboxCall& call);
SandboxReply HandlePostLosRequest(SandboxState& state, const SandboxCall& call);
SandboxReply HandleMailbox(SandboxState& state, const SandboxCall& call);
SandboxReply HandleReportPage(SandboxState& state, const SandboxCall& call);
SandboxReply HandleReportPdf(SandboxState& state, const SandboxCall& call);
SandboxReply HandleHelpPage(SandboxState& state, const SandboxCall& call);

// The XML answer of a document: UTF-8, with its declaration, nothing added between nodes.
SandboxReply XmlReply(const pugi::xml_document& answer);
// Appends <name>text</name> to parent.
pugi::xml_node AppendText(pugi::xml_node parent, const char* name, std::string_view text);

}  // namespace tarnwick::sandbox
