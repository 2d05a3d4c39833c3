// The product file Product.ini in the install folder: a workstation copy of per-product
// options (which products need a payment card) and of the identifiers that X12 orders name,
// refreshed from the server when the server has a newer one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/server_session.h"
#include "ui/form.h"

namespace tarnwick {

// Errors an order's product check raises.
inline constexpr long kErrProductMissing = -1025;
inline constexpr const char* kProductMissingText = "Product is missing or truncated";
// Raised when the product file answer cannot be read.
inline constexpr long kErrParsingResult = -1004;

// InstallDir & "Product.ini".
std::string ProductIniFile(const ServerSession& session);

// Asks the server for a product file newer than the copy's "Description"/"TimeStamp" and
// replaces the copy, whole and at once, when the answer's text starts with "[Description]"
// (any letter case). Failures are reported in a message box; the copy then stays as it was.
void DownloadINIProductList(const ServerSession& session, const ServerPorts& ports);

// The product name an X12 order gives after "REF~55~", up to the next carriage return; ""
// when the order names none. A name without a carriage return after it raises error 5.
std::string ProductNameFromOrder(std::string_view order_text);

// Raises ControlError kErrProductMissing when the order names a product whose "Guid" the
// product file lacks; error 5 as ProductNameFromOrder.
void CheckProductGuid(const ServerSession& session, std::string_view order_text);

// Prepares the order panel's card fields (txtCCAcount, txtCCName, chkUseCreditCard, frmCC of
// `order_panel`) for the product and returns whether the product requires a payment card.
// Calls lay_out_order_panel at the end, unless the product's options text cannot be read.
bool ApplyProductOptions(Form& order_panel, const ServerSession& session,
                         std::string_view description,
                         const std::function<void()>& lay_out_order_panel);

}  // namespace tarnwick
