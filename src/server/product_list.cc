// Downloading and showing the product list.
#include "server/product_list.h"

#include "support/xml_helpers.h"

namespace tarnwick {

bool LoadProductList(ComboBox& list, const ServerSession& session, const ServerPorts& ports) {
  const SessionIdentity& identity = session.identity;
  XmlDocument& products = session.ProductDocument;
  ports.transport.Get(identity.url, kProductListXmlPath,
                      {{"ProviderID", identity.provider_id},
                       {"SubscriberID", identity.subscriber_id},
                       {"UserID", identity.user_id}},
                      products);
  list.Clear();
  if (products.ParseError().error_code != 0) return false;

  bool found = false;
  const std::vector<pugi::xml_node> nodes = products.SelectNodes("root/products/product");
  for (size_t index = 0; index < nodes.size(); ++index) {
    const std::string description = GetNodeText(nodes[index], "description", "");
    list.AddItem(description);
    if (GetNodeText(nodes[index], "productid", "") == session.settings.DefaultProductID) {
      found = true;
      list.SetText(description);
      list.SetListIndex(static_cast<int>(index));
    }
  }
  if (nodes.empty()) list.AddItem(kEmptyProductListItem);
  if (!found) list.SetListIndex(0);
  return found;
}

std::string ProductIdByDescription(const XmlDocument& products, std::string_view description) {
  // Compared node by node: a description pasted into an XPath breaks at an apostrophe.
  for (pugi::xml_node product : products.SelectNodes("root/products/product")) {
    pugi::xml_node id = product.child("productid");
    if (id && GetNodeText(product, "description", "") == description) {
      return GetNodeText(id, ".", "");
    }
  }
  return "";
}

}  // namespace tarnwick
