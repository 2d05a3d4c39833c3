// POST and GET shapes over the HTTP client port.
#include "server/transport.h"

#include "support/control_closing.h"
#include "support/control_error.h"

namespace tarnwick {

// Returns the body as text as well as loading it into `answer`; the path doubles as the request's
// source.
std::string ServerTransport::PostXml(std::string_view base_url, std::string_view path,
                                     std::string_view xml, XmlDocument& answer) {
  // The base URL is joined as it is: a missing "/" is not repaired.
  return Post(HttpClientRequest::Post(std::string(base_url) + std::string(path), std::string(xml))
                  .WithSource(std::string(path)),
              answer);
}

HttpClientResponse ServerTransport::PostXmlUnread(std::string_view base_url, std::string_view path,
                                                  std::string_view xml) {
  // Unlike PostXml, this leaves the body unparsed for the caller.
  return Send(HttpClientRequest::Post(std::string(base_url) + std::string(path), std::string(xml))
                  .WithSource(std::string(path)));
}

void ServerTransport::PostForm(std::string_view base_url, std::string_view path,
                               const std::vector<FormField>& fields, XmlDocument& answer) {
  // The fields are encoded with EncodeForm and labelled as a form; the body string Post returns is
  // dropped here.
  Post(HttpClientRequest::Post(std::string(base_url) + std::string(path), EncodeForm(fields))
           .WithHeader("Content-Type", "application/x-www-form-urlencoded")
           .WithSource(std::string(path)),
       answer);
}

std::string ServerTransport::Post(HttpClientRequest request, XmlDocument& answer) {
  HttpClientResponse response = Send(request);
  // The status is never read: a 500 with an XML body is an answer like any other.
  answer.LoadXmlBytes(response.body);
  return std::move(response.body);
}

void ServerTransport::Get(std::string_view base_url, std::string_view path,
                          const std::vector<FormField>& query, XmlDocument& target) {
  // The query carries the login, password included.
  Load(HttpClientRequest::Get(WithQuery(std::string(base_url) + std::string(path), query))
           .WithPassword(),
       target);
}

void ServerTransport::Load(const std::string& url, XmlDocument& target) {
  Load(HttpClientRequest::Get(url), target);
}

void ServerTransport::Load(const HttpClientRequest& request, XmlDocument& target) {
  // A ControlError from the send is recorded on `target` through FailLoad instead of propagating,
  // so callers of Get and Load find it on the document, not as an exception.
  try {
    target.LoadXmlBytes(Send(request).body);
  } catch (const ControlError& error) {
    target.FailLoad(error.Number(), error.Description());
  }
}

HttpClientResponse ServerTransport::Fetch(const std::string& url, std::string_view source) {
  // Returns the raw response with no XML load.
  return Send(HttpClientRequest::Get(url).WithSource(std::string(source)));
}

HttpClientResponse ServerTransport::Send(const HttpClientRequest& request) {
  // Checked before every send, so once a stop is requested no request leaves and ControlClosing
  // unwinds the caller.
  if (stop_.stop_requested()) throw ControlClosing();
  return http_.Send(request);
}

}  // namespace tarnwick
