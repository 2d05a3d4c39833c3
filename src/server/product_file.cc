// The product file: its download and the three reads an order makes of it.
#include "server/product_file.h"

#include <fmt/format.h>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/utf8_text.h"
#include "support/windows_1252.h"
#include "support/xml_helpers.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

// Only the first occurrence counts in both order searches; the product name runs from just after
// it to the next carriage return.
constexpr std::string_view kProductMarker = "REF~55~";
constexpr std::string_view kFileMarker = "[description]";

// Yellow marks a card box that still needs filling.
void ColourCardBoxes(TextBox& account, TextBox& name) {
  account.SetBackColor(account.Text().empty() ? kColorYellow : kColorWhite);
  name.SetBackColor(name.Text().empty() ? kColorYellow : kColorWhite);
}

}  // namespace

std::string ProductIniFile(const Session& session) {
  return session.InstallDir + "Product.ini";
}

std::optional<std::string> ReadNewerProductFile(const XmlDocument& answer) {
  pugi::xml_node products = answer.SelectSingleNode("//availableproducts");
  RequireNode(products, "DownloadINIProductList");
  std::string text = GetNodeText(products, ".", "");
  // Anything else means the server has nothing newer than the copy's time stamp.
  if (!StartsWithNoCase(text, kFileMarker)) return std::nullopt;
  return text;
}

std::optional<std::string> DownloadINIProductList(const Session& session,
                                                  const ServerPorts& ports) {
  const SessionIdentity& identity = session.identity;
  const std::string file = ProductIniFile(session);
  // Names the last stage started, and a ControlError from any later line is reported with it:
  // error -1004 after "LoadResponse" gives "-1004: Error Downloading Product List in
  // DownloadINIProductList.LoadResponse".
  std::string step;
  try {
    step = "GetINI";
    const std::string stamp = GetIniValue(ports.files, file, "Description", "TimeStamp", "");
    step = "InitSOAP";
    XmlDocument answer;
    // Get records a ControlError from the send on `answer` through FailLoad rather than throwing
    // it here.
    ports.transport.Get(identity.url, kProductListIniPath,
                        {{"ProviderID", identity.provider_id},
                         {"SubscriberID", identity.subscriber_id},
                         {"UserID", identity.user_id},
                         {"Password", identity.password},
                         {"Modified", stamp}},
                        answer);
    step = "LoadResponse";
    if (answer.ParseError().error_code != 0) {
      throw ControlError(kErrParsingResult, "Error Parsing Result", "DownloadINIProductList");
    }
    step = "ParseResponse";
    // The copy is rewritten only when newer text came; an answer without the marker leaves the
    // file untouched and the call reports nothing.
    if (const std::optional<std::string> newer = ReadNewerProductFile(answer)) {
      step = "SaveINI";
      // The copy is read by the same profile calls as the LOS's files: ANSI text.
      ports.files.WriteFile(file, Utf8ToWindows1252(*newer));
    }
  } catch (const ControlError& error) {
    return fmt::format("{}: Error Downloading Product List in DownloadINIProductList.{}",
                       error.Number(), step);
  }
  return std::nullopt;
}

std::string ProductNameFromOrder(std::string_view order_text) {
  const size_t marker = order_text.find(kProductMarker);
  if (marker == std::string_view::npos) return "";
  const size_t start = marker + kProductMarker.size();
  // For "…REF~55~Prime\r\n…", start lands just past the marker and end at the '\r', so the name is
  // "Prime". A name running to the end of the text has no end and raises error 5.
  const size_t end = order_text.find('\r', start);
  if (end == std::string_view::npos) {
    throw ControlError(kErrInvalidProcedureCall, "Invalid procedure call or argument", "Tarnwick");
  }
  return std::string(order_text.substr(start, end - start));
}

void CheckProductGuid(const HostFiles& files, const Session& session, std::string_view order_text) {
  // Without this early return the name would be "" and the lookup would go to the section " GUID".
  if (order_text.find(kProductMarker) == std::string_view::npos) return;
  const std::string name = ProductNameFromOrder(order_text);
  // An order naming "Prime" needs a non-empty "Guid" in section "Prime GUID". A value read back as
  // the "" default raises.
  if (GetIniValue(files, ProductIniFile(session), name + " GUID", "Guid", "").empty()) {
    throw ControlError(kErrProductMissing, kProductMissingText, "Tarnwick");
  }
}

ProductOptions ReadProductOptions(std::string_view options) {
  ProductOptions read;
  const size_t query = options.find(".asp?");
  if (query == std::string_view::npos) return read;
  // Skips the five characters of ".asp?". For "opt.asp?A=1&RequireCreditCard=y" the parts are
  // "A=1" and "RequireCreditCard=y", and the second sets requires_card because Upper("y") is "Y".
  std::string_view rest = options.substr(query + 5);
  while (true) {
    const size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    const size_t equals = part.find('=');
    // A part with no "=" stops the reading and keeps what earlier parts set.
    // "…asp?RequireCreditCard=Y&" ends in an empty part, so requires_card is true and readable is
    // false.
    if (equals == std::string_view::npos) {
      read.readable = false;
      return read;
    }
    std::string_view value = part.substr(equals + 1);
    // A value is cut at any further "=", so "RequireCreditCard=Y=1" still reads as "Y".
    value = value.substr(0, value.find('='));
    // The name must match in its exact case; only the value is upper-cased.
    if (part.substr(0, equals) == "RequireCreditCard" && Upper(value) == "Y") {
      read.requires_card = true;
    }
    if (amp == std::string_view::npos) return read;
    rest.remove_prefix(amp + 1);
  }
}

bool ApplyProductOptions(const HostFiles& files, const ProductCardFields& fields,
                         const Session& session, std::string_view description,
                         const std::function<void()>& lay_out_order_panel) {
  const UserSettings& settings = session.Settings;
  ColourCardBoxes(fields.txtCCAcount, fields.txtCCName);
  // With settings.FCC set, the checkbox is hidden and the frame keeps its state. Otherwise the
  // checkbox shows, and both the frame's visibility and the checkbox's value follow
  // PromptForCreditCard.
  if (settings.FCC) {
    fields.chkUseCreditCard.SetVisible(false);
  } else {
    fields.chkUseCreditCard.SetVisible(true);
    fields.chkUseCreditCard.SetEnabled(true);
    fields.frmCC.SetVisible(settings.PromptForCreditCard);
    fields.chkUseCreditCard.SetValue(settings.PromptForCreditCard ? kChecked : kUnchecked);
  }

  // Descriptions that share their first 20 characters share one options section.
  const ProductOptions options = ReadProductOptions(GetIniValue(
      files, ProductIniFile(session), Utf8Prefix(description, 20) + " UI Options", "Options", ""));
  // A product requiring a card overrides the user's choice: the checkbox is hidden and the frame
  // is shown.
  if (options.requires_card) {
    ColourCardBoxes(fields.txtCCAcount, fields.txtCCName);
    fields.chkUseCreditCard.SetVisible(false);
    fields.frmCC.SetVisible(true);
  }
  // An options text that cannot be read leaves the panel as it stands, unstacked.
  if (options.readable && lay_out_order_panel) lay_out_order_panel();
  return options.requires_card;
}

}  // namespace tarnwick
