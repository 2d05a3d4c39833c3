// Commands only a test agent takes (tarnwick run --test-hooks): they make the control do
// what the browser tests need to see on the page without a provider or an order file.
#pragma once

#include "app/web/command_call.h"

namespace tarnwick::web {

// The control asks a Yes/No question ("text") and writes "Answer: …" into its status.
CommandReply RunTestMsgBox(const CommandCall& call);
// The order panel shows, as the order readers show it, with one product to pick.
CommandReply RunTestOrderPanel(const CommandCall& call);
// The control asks for a borrower file under C:\POINT\BORROWER and writes "File: …" (the
// path, or "(cancelled)") into its status.
CommandReply RunTestOpenFile(const CommandCall& call);
// A modal test form asks for a password; the status then says whether what was typed is
// "expect" (never the password itself).
CommandReply RunTestPassword(const CommandCall& call);
// The control records its browser window and closes it.
CommandReply RunTestCloseBrowser(const CommandCall& call);
// Answers {"pageBaseUrl": …}: the folder of the page that hosts the control.
CommandReply RunTestPageBase(const CommandCall& call);

}  // namespace tarnwick::web
