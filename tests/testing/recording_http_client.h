// An HTTP client that records every request and answers each with one canned answer, for the
// shapes on the wire and for answers the sandbox provider never gives.
#pragma once

#include <string>
#include <vector>

#include "platform/http_client.h"

namespace tarnwick::testing {

class RecordingHttpClient : public HttpClient {
 public:
  HttpClientResponse Send(const HttpClientRequest& request) override {
    sent.push_back(request);
    return {status, content_type, answer, nullptr};
  }

  std::vector<HttpClientRequest> sent;
  int status = 200;
  std::string content_type = "text/xml";
  std::string answer = "<ok/>";
};

}  // namespace tarnwick::testing
