// Downloading, reading and showing the product list.
#include "server/product_list.h"

#include "support/xml_helpers.h"

namespace tarnwick {

ProductListAnswer ReadProductList(const XmlDocument& products,
                                  std::string_view default_product_id) {
  ProductListAnswer read;
  // An unparsed answer keeps readable false and no products, carrying only the parser's code and
  // reason.
  if (const XmlParseError& unread = products.ParseError(); unread.error_code != 0) {
    read.parse_error = unread.error_code;
    read.parse_reason = unread.reason;
    return read;
  }
  read.readable = true;
  const std::vector<pugi::xml_node> nodes = products.SelectNodes("root/products/product");
  for (size_t index = 0; index < nodes.size(); ++index) {
    ListedProduct product{std::nullopt, GetNodeText(nodes[index], "description", "")};
    // A product without a "productid" child keeps id empty rather than "", so
    // ProductIdByDescription can pass it over.
    if (pugi::xml_node id = nodes[index].child("productid")) product.id = GetNodeText(id, ".", "");
    // Each match overwrites default_index, so the last one wins. A product without an identifier
    // compares as "", so an empty default_product_id selects it.
    if (product.id.value_or("") == default_product_id) read.default_index = index;
    read.products.push_back(std::move(product));
  }
  return read;
}

ProductListAnswer DownloadProductList(const Session& session, const ServerPorts& ports) {
  const SessionIdentity& identity = session.identity;
  XmlDocument answer;
  ports.transport.Get(identity.url, kProductListXmlPath,
                      {{"ProviderID", identity.provider_id},
                       {"SubscriberID", identity.subscriber_id},
                       {"UserID", identity.user_id}},
                      answer);
  // DefaultProductID is matched against each product's identifier in ReadProductList.
  return ReadProductList(answer, session.Settings.DefaultProductID);
}

bool ShowProductList(ComboBox& list, const ProductListAnswer& answer) {
  list.Clear();
  if (!answer.readable) return false;

  for (const ListedProduct& product : answer.products) list.AddItem(product.description);
  // With no products, the placeholder becomes the only item, and SetListIndex(0) below selects it.
  if (answer.products.empty()) list.AddItem(kEmptyProductListItem);
  if (!answer.default_index) {
    list.SetListIndex(0);
    return false;
  }
  list.SetText(answer.products[*answer.default_index].description);
  list.SetListIndex(static_cast<int>(*answer.default_index));
  return true;
}

ProductListAnswer LoadProductList(ComboBox& list, const Session& session,
                                  const ServerPorts& ports) {
  ProductListAnswer answer = DownloadProductList(session, ports);
  // Whether the default product was found is not passed on; callers can read answer.default_index
  // instead.
  ShowProductList(list, answer);
  return answer;
}

std::string ProductIdByDescription(const ProductListAnswer& products,
                                   std::string_view description) {
  for (const ListedProduct& product : products.products) {
    // Products without an identifier are passed over: for [(none, "A"), ("7", "A")] this gives
    // "7", where ProductIdOf gives "".
    if (product.id && product.description == description) return *product.id;
  }
  return "";
}

std::string ProductIdOf(const ProductListAnswer& products, std::string_view description) {
  for (const ListedProduct& product : products.products) {
    if (product.description == description) return product.id.value_or("");
  }
  return "";
}

}  // namespace tarnwick
