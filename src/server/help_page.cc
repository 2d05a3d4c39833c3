// Opening the dialogs' help page.
#include "server/help_page.h"

#include <string>

namespace tarnwick {

void OpenHelpPage(Host& host, std::string_view base_url) {
  (void)host.ShellOpen(std::string(base_url) + kHelpPagePath);
}

}  // namespace tarnwick
