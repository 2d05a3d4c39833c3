// The start-up sequence that ends reading the control's properties: record the browser
// window, make sure the install folder exists, log in (silently, then through the login
// dialog), prepare the LOS side, and set up the setup link.
#pragma once

namespace tarnwick {

class MainForm;

void RunStartup(MainForm& control);

// The preparation after a login: settings reloaded, product file refreshed, Point templates
// written or the LOS's link settings loaded. Ends with the scan cycle scanning when it succeeded.
void PrepareLosAfterLogin(MainForm& control);

// The setup link's state from the settings lock.
void SetupLinkFromLock(MainForm& control);

}  // namespace tarnwick
