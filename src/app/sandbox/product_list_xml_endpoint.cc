// "Tarnwick/GetProductListXML.asp": the products a user may order, in the order to show them.
#include "app/sandbox/sandbox_endpoints.h"

namespace tarnwick::sandbox {

SandboxReply HandleProductListXml(SandboxState& state, const SandboxCall& call) {
  pugi::xml_document answer;
  pugi::xml_node products = answer.append_child("root").append_child("products");
  state.Read([&](const SandboxData& data) {
    // A user the server does not know gets an empty list, not an error.
    if (!FindAccount(data, call.Value("ProviderID"), call.Value("SubscriberID"),
                     call.Value("UserID"))) {
      return;
    }
    for (const SandboxProduct& product : data.products) {
      pugi::xml_node node = products.append_child("product");
      AppendText(node, "productid", product.id);
      AppendText(node, "description", product.description);
      AppendText(node, "name", product.name);
      AppendText(node, "requirecreditcard", product.require_card ? "Y" : "N");
    }
  });
  return XmlReply(answer);
}

}  // namespace tarnwick::sandbox
