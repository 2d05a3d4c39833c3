// "Tarnwick/GetProductListINI.asp": the workstation's product file, sent only when it is newer
// than the time stamp ("Modified") of the copy the workstation holds.
#include "app/sandbox/sandbox_endpoints.h"

namespace tarnwick::sandbox {
namespace {

// True when the server's file is newer than the copy stamped `modified`. A copy without a
// readable stamp is older than anything; a server file without one is always sent.
bool IsNewer(const std::string& server_stamp, const std::string& modified) {
  const std::optional<long long> server = StampOrder(server_stamp);
  const std::optional<long long> copy = StampOrder(modified);
  return !server || !copy || *server > *copy;
}

}  // namespace

SandboxReply HandleProductListIni(SandboxState& state, const SandboxCall& call) {
  pugi::xml_document answer;
  pugi::xml_node root = answer.append_child("root");
  state.Read([&](const SandboxData& data) {
    if (!MayWork(data, call.Value("ProviderID"), call.Value("SubscriberID"), call.Value("UserID"),
                 call.Value("Password"))) {
      // No "availableproducts": the workstation reports the download as failed.
      AppendText(root, "result", "Failure");
      AppendText(root, "code", "-5");
      AppendText(root, "message", "Invalid user name or password.");
      return;
    }
    AppendText(root, "result", "Success");
    const bool send = IsNewer(ProductIniTimestamp(data), call.Value("Modified"));
    AppendText(root, "availableproducts", send ? ProductIniText(data) : "");
  });
  return XmlReply(answer);
}

}  // namespace tarnwick::sandbox
