// "interface/PostLOSRequest.asp": takes one order from a workstation. It checks the identity,
// the LOS, the product and the card, and answers with the verdict; an accepted order leaves
// a report in the user's mailbox.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/sandbox/card_check.h"
#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_identity.h"
#include "los/x12_order.h"

namespace tarnwick::sandbox {
namespace {

// Where a Point version keeps what the order and its report carry (positions from 0).
struct PointLayout {
  size_t borrower_last_name;  // in the export record
  size_t report_fields;       // fields of the report record
  size_t report_borrower_file;
  size_t report_borrower_name;
};
constexpr PointLayout kPoint36Layout = {2, 332, 1, 0};
constexpr PointLayout kPoint43Layout = {78, 81, 0, 80};

SandboxReply Verdict(std::string_view refusal) {
  pugi::xml_document answer;
  pugi::xml_node interface =
      answer.append_child("root").append_child("interfaces").append_child("interface");
  AppendText(interface, "status", refusal.empty() ? "Success" : "Failure");
  if (!refusal.empty()) AppendText(interface, "error", refusal);
  return XmlReply(answer);
}

std::vector<std::string> SplitAtTab(std::string_view text) {
  std::vector<std::string> fields;
  for (size_t at = 0;;) {
    const size_t tab = text.find('\t', at);
    fields.emplace_back(text.substr(at, tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// The product name an X12 order gives after "REF~55~", "" when it gives none.
std::string X12ProductName(std::string_view order) {
  constexpr std::string_view kMark = "REF~55~";
  const size_t at = order.find(kMark);
  if (at == std::string_view::npos) return "";
  std::string name;
  for (char c : order.substr(at + kMark.size())) {
    const bool part = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '-' || c == '_' || c == '.';
    if (!part) break;
    name += c;
  }
  return name;
}

// The report a Point order comes back as: the borrower file the order named and the
// borrower's last name where that Point version's import reads them.
std::string PointReport(const PointLayout& layout, const std::vector<std::string>& fields) {
  std::vector<std::string> report(layout.report_fields);
  report[layout.report_borrower_file] = fields[0];
  report[layout.report_borrower_name] = fields[layout.borrower_last_name];
  std::string data;
  for (size_t i = 0; i < report.size(); ++i) data += (i ? "\t" : "") + report[i];
  return data;
}

// The X12 report of an order: a 200 transaction naming the applicant the order names, and
// its 864 print image, both with "~" between elements and CR LF after each segment.
void X12SandboxReport(std::string_view order, const std::string& product, SandboxReport& report) {
  const X12OrderFacts facts = ParseX12Order(order);
  const std::string name = facts.name.empty() ? "UNKNOWN APPLICANT" : facts.name;
  report.data = fmt::format(
      "ST~200~0001\r\nBGN~11~{0}~20260101\r\nLX~1\r\nIN1~1~01~SY~{0}\r\nIN2~18~{1}\r\n"
      "CRA~SANDBOX CREDIT BUREAU\r\nSE~7~0001",
      facts.id, name);
  report.print_image = fmt::format(
      "ST~864~0001\r\nMIT~1~SANDBOX CREDIT REPORT\r\nMSG~PRODUCT: {}\r\nMSG~APPLICANT: {}\r\n"
      "MSG~ID: {}\r\nMSG~NO CREDIT HISTORY FOUND IN THE SANDBOX\r\nSE~7~0001",
      product, name, facts.id);
}

// The order as the endpoint reads it, before the account is looked at.
struct OrderDocument {
  SandboxIdentity identity;
  std::string product_id;
  std::string data;
  bool has_card = false;
  std::string card_number;  // unscrambled
  std::string card_expiry;  // unscrambled
  std::string card_name;
};

// Why the order cannot be taken, or "" when it can; fills order and report on the way.
std::string Check(const SandboxData& data, const OrderDocument& document, CardMonth today,
                  SandboxOrder& order, SandboxReport& report) {
  const SandboxIdentity& identity = document.identity;
  if (!MayWork(data, identity.provider_id, identity.subscriber_id, identity.user_id,
               identity.password)) {
    return "Invalid user name or password.";
  }
  const bool x12 = identity.los_id == "LOSX12";
  const PointLayout* layout = identity.los_id == "point36"   ? &kPoint36Layout
                              : identity.los_id == "point43" ? &kPoint43Layout
                                                             : nullptr;
  if (!x12 && !layout) {
    return fmt::format(
        "The LOS \"{}\" is not supported. Choose Point or an X12 LOS in the options.",
        identity.los_id);
  }
  if (document.data.empty()) return "The order holds no export data. Export the order again.";

  const SandboxProduct* product = nullptr;
  if (!document.product_id.empty()) {
    product = FindProductById(data, document.product_id);
    if (!product) return fmt::format("The product \"{}\" is not offered.", document.product_id);
  } else if (x12) {
    const std::string name = X12ProductName(document.data);
    product = FindProductByName(data, name);
    if (!product) return fmt::format("The order names no product that is offered (\"{}\").", name);
  } else if (!data.products.empty()) {
    product = &data.products.front();  // the subscriber's default product
  }
  if (!product) return "No product is offered to this subscriber.";

  if (document.has_card) {
    const std::string refusal =
        CardRefusal(document.card_number, document.card_expiry, document.card_name, today);
    if (!refusal.empty()) return refusal;
  } else if (product->require_card) {
    return fmt::format(
        "The product \"{}\" must be paid by credit card. Enter a card and send the order again.",
        product->description);
  }

  std::string key;
  if (layout) {
    const std::vector<std::string> fields = SplitAtTab(document.data);
    if (fields.size() <= layout->borrower_last_name) {
      return fmt::format(
          "The export record has {} fields, too few for a {} order. Check the Point interface "
          "settings and export the order again.",
          fields.size(), identity.los_id);
    }
    key = fields[0];
    report.data = PointReport(*layout, fields);
  } else {
    X12SandboxReport(document.data, product->description, report);
  }
  const std::string& number = document.card_number;
  order = {.provider_id = identity.provider_id,
           .subscriber_id = identity.subscriber_id,
           .user_id = identity.user_id,
           .los_id = identity.los_id,
           .product_id = product->id,
           .order_key = key,
           .data = document.data,
           .card_last_digits = number.substr(number.size() - std::min<size_t>(number.size(), 4)),
           .body = ""};
  report.provider_id = identity.provider_id;
  report.subscriber_id = identity.subscriber_id;
  report.user_id = identity.user_id;
  report.los_id = identity.los_id;
  report.order_key = key;
  report.product_id = product->id;
  return "";
}

// The text of an element: all its text and CDATA sections joined, as a record holding "]]>"
// arrives in several sections.
std::string ElementText(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node part : element.children()) {
    if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
  }
  return text;
}

// Reads the request document; nullopt when it is not one.
std::optional<OrderDocument> ReadOrder(std::string_view body) {
  std::optional<SandboxIdentity> identity = ReadIdentity(body);
  if (!identity) return std::nullopt;
  pugi::xml_document document;
  document.load_buffer(body.data(), body.size());
  const pugi::xml_node order =
      document.select_node("root/interfaces/interface/exports/export").node();
  OrderDocument read;
  read.identity = *identity;
  read.product_id = order.child_value("productid");
  read.data = ElementText(order.child("data"));
  if (const pugi::xml_node card = order.child("creditcard")) {
    read.has_card = true;
    read.card_number = UnscrambleCardText(card.child_value("CCAccount")).value_or("");
    read.card_expiry = UnscrambleCardText(card.child_value("CCExpires")).value_or("");
    read.card_name = card.child_value("CCName");
  }
  return read;
}

}  // namespace

SandboxReply HandlePostLosRequest(SandboxState& state, const SandboxCall& call) {
  const std::optional<OrderDocument> document = ReadOrder(call.body);
  if (!document) return Verdict("The order document could not be read.");
  const CardMonth today = CurrentCardMonth();
  return Verdict(state.Change([&](SandboxData& data) {
    SandboxOrder order;
    SandboxReport report;
    std::string refusal = Check(data, *document, today, order, report);
    if (refusal.empty()) {
      order.body = call.body;
      report.ready_at = std::chrono::steady_clock::now() + data.mailbox_switches.report_delay;
      data.orders.push_back(std::move(order));
      data.mailbox.push_back(std::move(report));
    }
    return refusal;
  }));
}

}  // namespace tarnwick::sandbox
