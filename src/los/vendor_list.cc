// Reading Point's vendor files into the interface list.
#include "los/vendor_list.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/ascii_text.h"

namespace tarnwick {

namespace {

// A vendor file without a vendor name reads as this and is not offered.
constexpr const char* kNoVendor = "??";

using Entry = std::pair<std::string, std::string>;  // vendor name, file name

}  // namespace

VendorList LoadVendorList(const HostFiles& files, std::string_view credit_dir,
                          std::string_view interface_file, std::string_view provider_id) {
  // The ".vnd" files name the vendors; older installations have only ".ini" files.
  std::string folder(credit_dir);
  auto names = files.List(folder + "*.vnd");
  if (names.empty()) names = files.List(folder + "*.ini");
  std::vector<Entry> entries;
  for (auto& file : names) {
    std::string vendor = GetIniValue(files, folder + file, "Interface", "Vendor", kNoVendor);
    if (vendor != kNoVendor) entries.emplace_back(std::move(vendor), std::move(file));
  }
  // The list sorts its items, vendor name then file name, without regard to case. Keeping
  // the pair (rather than one text split at a TAB) keeps a TAB in a vendor name harmless.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return Lower(a.first + '\t' + a.second) < Lower(b.first + '\t' + b.second);
  });

  VendorList list;
  list.interface_file = std::string(interface_file);
  for (auto& [vendor, file] : entries) {
    if (Lower(file) == Lower(interface_file)) list.selected = static_cast<int>(list.names.size());
    list.names.push_back(std::move(vendor));
    list.files.push_back(std::move(file));
  }
  if (interface_file.empty()) {
    std::string wanted = provider_id == "400" ? "ir.vnd" : "kavronet.vnd";
    for (size_t i = 0; i < list.files.size(); ++i) {
      if (Lower(list.files[i]) == wanted) {
        list.interface_file = list.files[i];
        list.selected = static_cast<int>(i);
        break;
      }
    }
  }
  return list;
}

}  // namespace tarnwick
