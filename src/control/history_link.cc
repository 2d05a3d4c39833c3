// The History link of the face: the History window over the workstation's order history.
#include "control/history_window.h"
#include "control/main_form.h"

namespace tarnwick {

void MainForm::lblHistory_Click() {
  HistoryWindow window(
      HistoryPorts{services_.host, services_.workstation.Journal(), services_.clock, print_again_});
  services_.host.ShowModal(window);
}

}  // namespace tarnwick
