// The product file Product.ini in the install folder: a workstation copy of per-product
// options (which products need a payment card) and of the identifiers that X12 orders name,
// refreshed from the server when the server has a newer one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/session.h"
#include "ui/controls.h"

namespace tarnwick {

// Errors an order's product check raises.
inline constexpr long kErrProductMissing = -1025;
inline constexpr const char* kProductMissingText = "Product is missing or truncated";
// Raised when the product file answer cannot be read.
inline constexpr long kErrParsingResult = -1004;

// InstallDir & "Product.ini".
std::string ProductIniFile(const Session& session);

// Asks the server for a product file newer than the copy's "Description"/"TimeStamp" and
// replaces the copy, whole and at once, when the answer's text starts with "[Description]"
// (any letter case). A failure leaves the copy as it was and gives its report,
// "<number>: Error Downloading Product List in DownloadINIProductList.<step>", for the
// control to show; none when the copy is up to date.
std::optional<std::string> DownloadINIProductList(const Session& session, const ServerPorts& ports);

// The product file a readable answer carries: the text of its "availableproducts" element
// when that starts with "[Description]" (any letter case), none when the server has nothing
// newer. An answer without the element raises ControlError 91.
std::optional<std::string> ReadNewerProductFile(const XmlDocument& answer);

// The product name an X12 order gives after "REF~55~", up to the next carriage return; ""
// when the order names none. A name without a carriage return after it raises error 5.
std::string ProductNameFromOrder(std::string_view order_text);

// Raises ControlError kErrProductMissing when the order names a product whose "Guid" the
// product file lacks; error 5 as ProductNameFromOrder.
void CheckProductGuid(const HostFiles& files, const Session& session, std::string_view order_text);

// What a product's options text (the "Options" value of its "UI Options" section, a query
// after ".asp?") says.
struct ProductOptions {
  // Some part before the end holds no "=": the text was read only up to there.
  bool readable = true;
  // "RequireCreditCard=Y" (value in any letter case) among the parts read.
  bool requires_card = false;

  bool operator==(const ProductOptions&) const = default;
};
ProductOptions ReadProductOptions(std::string_view options);

// The order panel's card fields that a product's options change.
struct ProductCardFields {
  TextBox& txtCCAcount;
  TextBox& txtCCName;
  CheckBox& chkUseCreditCard;
  Frame& frmCC;
};

// Prepares the card fields for the product and returns whether the product requires a
// payment card. Calls lay_out_order_panel at the end, unless the product's options text
// cannot be read.
bool ApplyProductOptions(const HostFiles& files, const ProductCardFields& fields,
                         const Session& session, std::string_view description,
                         const std::function<void()>& lay_out_order_panel);

}  // namespace tarnwick
