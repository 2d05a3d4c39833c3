// The Point interface vendors offered in the options dialog, read from the vendor files in
// Point's credit folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_fs.h"

namespace tarnwick {

struct VendorList {
  std::vector<std::string> names;  // shown in the list, sorted without regard to case
  std::vector<std::string> files;  // the vendor file name of each entry, same index
  int selected = -1;               // the entry of `interface_file`; -1 for none
  std::string interface_file;      // InterfaceFile, with the default chosen when it was empty
};

// Lists the "*.vnd" files of `credit_dir` (else its "*.ini" files) whose "Interface"/"Vendor"
// value is set, and selects `interface_file`. When that is empty, the default vendor file
// ("ir.vnd" for provider "400", else "kavronet.vnd") is chosen if it is listed.
VendorList LoadVendorList(const HostFiles& files, std::string_view credit_dir,
                          std::string_view interface_file, std::string_view provider_id);

}  // namespace tarnwick
