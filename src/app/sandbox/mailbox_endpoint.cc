// "Interface/GetLOSMailbox.asp": hands out the reports waiting for the caller, with links to
// their report pages; the switches make it answer with an error or several reports at once.
#include <fmt/format.h>

#include <chrono>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_identity.h"

namespace tarnwick::sandbox {

namespace {

constexpr const char* kBrokenAnswer =
    "<html><body><h1>Server Error in '/Interface' Application.</h1><p>Object reference not "
    "set to an instance of an object.<br></body></html>";

}  // namespace

SandboxReply HandleMailbox(SandboxState& state, const SandboxCall& call) {
  // The switch is read on its own, before the body is parsed. While it is set, every call gets an
  // HTML error page with status 200 instead of XML.
  if (state.Read([](const SandboxData& data) { return data.mailbox_switches.invalid_document; })) {
    return {200, "text/html", kBrokenAnswer};
  }
  pugi::xml_document answer;
  pugi::xml_node interface =
      answer.append_child("root").append_child("interfaces").append_child("interface");
  const std::optional<SandboxIdentity> identity = ReadIdentity(call.body);
  // Change, not Read, because handed reports move from mailbox to delivered.
  state.Change([&](SandboxData& data) {
    // A missing or unreadable identity and a failed MayWork check get the same error, with no
    // reports.
    if (!identity || !MayWork(data, identity->provider_id, identity->subscriber_id,
                              identity->user_id, identity->password)) {
      AppendText(interface, "error", "Your login is not valid. Please log in again.");
      return;
    }
    // The caller's reports, oldest first, as many as one answer carries.
    const SandboxMailboxSwitches& switches = data.mailbox_switches;
    pugi::xml_node imports;
    pugi::xml_node links;
    std::size_t handed = 0;
    // steady_clock, matching the ready_at times the reports are compared against.
    const auto now = std::chrono::steady_clock::now();
    for (auto it = data.mailbox.begin(); it != data.mailbox.end();) {
      const bool mine = it->provider_id == identity->provider_id &&
                        it->subscriber_id == identity->subscriber_id &&
                        it->user_id == identity->user_id;
      // reports_per_answer 0 means no limit. Once the limit is reached, later reports are skipped
      // but stay in the mailbox for a later call, and so does a report whose ready_at is still
      // ahead of now.
      if (!mine || it->ready_at > now ||
          (switches.reports_per_answer != 0 && handed == switches.reports_per_answer)) {
        ++it;
        continue;
      }
      // imports and links are created only with the first handed report, so an answer with no
      // reports has neither.
      if (!imports) imports = interface.append_child("imports");
      if (!links) links = interface.append_child("links");
      pugi::xml_node import = imports.append_child("import");
      import.append_child("data").append_child(pugi::node_cdata).set_value(it->data.c_str());
      if (!it->print_image.empty()) {
        pugi::xml_node image = import.append_child("printimages").append_child("printimage");
        image.append_attribute("type") = "864";
        image.append_child(pugi::node_cdata).set_value(it->print_image.c_str());
      }
      // The report is moved into delivered before its mailbox entry is erased, and erase returns
      // the next iterator for the loop.
      data.delivered.push_back(std::move(*it));
      it = data.mailbox.erase(it);
      ++handed;
      // The ID is the delivered list's size right after the push: with two reports already
      // delivered, this link ends "?ID=3".
      AppendText(links, "link",
                 fmt::format("{}?ID={}", switches.pdf_pages ? kReportPdfPath : kReportPagePath,
                             data.delivered.size()));
    }
    // The error switch adds its error after any reports, so one answer can carry both.
    if (switches.error) AppendText(interface, "error", *switches.error);
  });
  return XmlReply(answer);
}

}  // namespace tarnwick::sandbox
