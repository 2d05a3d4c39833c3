// The two shapes of every exchange with the provider's server: a POST whose answer is read
// as an XML document, and a GET performed by a document loading a URL.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_client_encoding.h"
#include "support/xml_document.h"

namespace tarnwick {

// Endpoints, relative to the server's base URL; the letter case is part of each path.
inline constexpr const char* kLoginPath = "Tarnwick/Login.asp";
inline constexpr const char* kProductListXmlPath = "Tarnwick/GetProductListXML.asp";
inline constexpr const char* kProductListIniPath = "Tarnwick/GetProductListINI.asp";
inline constexpr const char* kPostRequestPath = "interface/PostLOSRequest.asp";
inline constexpr const char* kMailboxPath = "Interface/GetLOSMailbox.asp";
inline constexpr const char* kChangePasswordPath = "Tarnwick/LOSChangePassword.asp";

class ServerTransport {
 public:
  explicit ServerTransport(HttpClient& http) : http_(http) {}

  // Once the control's stop token is stopped, every request is refused before it is sent:
  // ControlClosing.
  void StopWith(std::stop_token stop) { stop_ = std::move(stop); }

  // POSTs an XML document (UTF-8, no Content-Type set) to base_url & path and loads the
  // answer into `answer`. An answer that is not well-formed XML, whatever its status, shows
  // only as a non-zero parse error of `answer`. A transport failure raises ControlError
  // whose source is the path. Returns the answer's bytes as the server sent them.
  std::string PostXml(std::string_view base_url, std::string_view path, std::string_view xml,
                      XmlDocument& answer);
  // POSTs an XML document as PostXml does and returns the answer unread, as it came, with
  // the share of the workstation's answer budget it holds until it goes.
  HttpClientResponse PostXmlUnread(std::string_view base_url, std::string_view path,
                                   std::string_view xml);
  // POSTs form fields, percent-encoded, as application/x-www-form-urlencoded.
  void PostForm(std::string_view base_url, std::string_view path,
                const std::vector<FormField>& fields, XmlDocument& answer);
  // GETs base_url & path & "?" & the percent-encoded query into `target`. A failed download
  // shows, like an unreadable answer, only as a non-zero parse error of `target`.
  void Get(std::string_view base_url, std::string_view path, const std::vector<FormField>& query,
           XmlDocument& target);
  // GETs a whole URL into `target`, as a document's Load does.
  void Load(const std::string& url, XmlDocument& target);

  // GETs a URL and returns the raw answer (files the server sends as they are). Transport
  // failures raise ControlError.
  HttpClientResponse Fetch(const std::string& url, std::string_view source);

 private:
  std::string Post(HttpClientRequest request, XmlDocument& answer);
  // Every request goes out here.
  HttpClientResponse Send(const HttpClientRequest& request);
  void Load(const HttpClientRequest& request, XmlDocument& target);

  HttpClient& http_;
  std::stop_token stop_;
};

}  // namespace tarnwick
