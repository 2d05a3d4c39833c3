// The product list: the credit products a user may order, downloaded as an XML document,
// shown in a drop-down list and looked up by description when an order is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"
#include "support/xml_document.h"
#include "ui/combo_box.h"

namespace tarnwick {

// The one item of a list the server sent no products for.
inline constexpr const char* kEmptyProductListItem = "<Product List is empty>";

// What a product list answer holds.
struct ProductListAnswer {
  bool readable = false;
  // The products' descriptions in the answer's order.
  std::vector<std::string> descriptions;
  // The product whose identifier is the default product's (the last one when several are).
  std::optional<size_t> default_index;

  bool operator==(const ProductListAnswer&) const = default;
};
ProductListAnswer ReadProductList(const XmlDocument& products, std::string_view default_product_id);

// Downloads the product list into session.ProductDocument and fills `list` with the
// descriptions, the product of the DefaultProductID setting selected, else the first item.
// True when that product was in the list. An unreadable answer leaves the list empty and
// gives false, with no message.
bool LoadProductList(ComboBox& list, Session& session, const ServerPorts& ports);

// The identifier ("productid") of the first product whose description equals `description`
// exactly, "" when there is none. Any description can be looked up, apostrophes included.
std::string ProductIdByDescription(const XmlDocument& products, std::string_view description);

}  // namespace tarnwick
