// Downloading and showing the product list.
#include "server/product_list.h"

#include "support/xml_helpers.h"

namespace tarnwick {

ProductListAnswer ReadProductList(const XmlDocument& products,
                                  std::string_view default_product_id) {
  ProductListAnswer read;
  if (products.ParseError().error_code != 0) return read;
  read.readable = true;
  const std::vector<pugi::xml_node> nodes = products.SelectNodes("root/products/product");
  for (size_t index = 0; index < nodes.size(); ++index) {
    read.descriptions.push_back(GetNodeText(nodes[index], "description", ""));
    if (GetNodeText(nodes[index], "productid", "") == default_product_id) {
      read.default_index = index;
    }
  }
  return read;
}

bool LoadProductList(ComboBox& list, Session& session, const ServerPorts& ports) {
  const SessionIdentity& identity = session.identity;
  XmlDocument& products = session.ProductDocument;
  ports.transport.Get(identity.url, kProductListXmlPath,
                      {{"ProviderID", identity.provider_id},
                       {"SubscriberID", identity.subscriber_id},
                       {"UserID", identity.user_id}},
                      products);
  const ProductListAnswer answer = ReadProductList(products, session.Settings.DefaultProductID);
  list.Clear();
  if (!answer.readable) return false;

  for (const std::string& description : answer.descriptions) list.AddItem(description);
  if (answer.descriptions.empty()) list.AddItem(kEmptyProductListItem);
  if (!answer.default_index) {
    list.SetListIndex(0);
    return false;
  }
  list.SetText(answer.descriptions[*answer.default_index]);
  list.SetListIndex(static_cast<int>(*answer.default_index));
  return true;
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
