// Reading the identity document of a request.
#include "app/sandbox/sandbox_identity.h"

#include <pugixml.hpp>

namespace tarnwick::sandbox {

// A missing root, interfaces or interface element yields empty nodes whose children are empty too,
// so checking subscriber alone covers the whole path. A missing providerid, userid or losid reads
// as "", not as a failure.
std::optional<SandboxIdentity> ReadIdentity(std::string_view body) {
  pugi::xml_document document;
  if (!document.load_buffer(body.data(), body.size())) return std::nullopt;
  const pugi::xml_node interface = document.child("root").child("interfaces").child("interface");
  const pugi::xml_node subscriber = interface.child("subscriber");
  if (!subscriber) return std::nullopt;
  return SandboxIdentity{subscriber.child_value("providerid"),
                         subscriber.child_value("subscriberid"), subscriber.child_value("userid"),
                         subscriber.child_value("password"), interface.child_value("losid")};
}

}  // namespace tarnwick::sandbox
