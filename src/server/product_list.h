// The product list: the credit products a user may order, downloaded as an XML document and
// read into a list of its own, shown in a drop-down list and looked up by description when
// an order is sent.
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

// One product of the list: its identifier ("productid"; none when the answer gives the
// product no such element) and its description.
struct ListedProduct {
  std::optional<std::string> id;
  std::string description;

  bool operator==(const ListedProduct&) const = default;
};

// What a product list answer holds.
struct ProductListAnswer {
  bool readable = false;
  // The products in the answer's order.
  std::vector<ListedProduct> products;
  // The product whose identifier is the default product's (the last one when several are).
  std::optional<size_t> default_index;
  // Why an unreadable answer was not a product list: the parser's error code and reason.
  long parse_error = 0;
  std::string parse_reason;

  bool operator==(const ProductListAnswer&) const = default;
};
ProductListAnswer ReadProductList(const XmlDocument& products, std::string_view default_product_id);

// Downloads the product list of the session's user and reads it against the
// DefaultProductID setting. A transport failure raises ControlError.
ProductListAnswer DownloadProductList(const Session& session, const ServerPorts& ports);

// Fills `list` with the descriptions, the default product selected, else the first item.
// True when the default product was in the list. An unreadable answer leaves the list empty
// and gives false.
bool ShowProductList(ComboBox& list, const ProductListAnswer& answer);

// Downloads the product list and shows it in `list`, with no message for an unreadable
// answer; the answer is returned for the identifier lookups.
ProductListAnswer LoadProductList(ComboBox& list, const Session& session, const ServerPorts& ports);

// The identifier of the first product whose description equals `description` exactly,
// among the products that have an identifier; "" when there is none. Any description can
// be looked up, apostrophes included.
std::string ProductIdByDescription(const ProductListAnswer& products, std::string_view description);

// The identifier of the first product whose description equals `description` exactly; ""
// when there is none or that product has no identifier.
std::string ProductIdOf(const ProductListAnswer& products, std::string_view description);

}  // namespace tarnwick
