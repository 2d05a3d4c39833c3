// Commands only the test agent takes (tarnwick_test_agent run): they make the control do
// what the browser tests need to see on the page without a provider or an order file.
#pragma once

#include <span>

#include "app/web/command_call.h"

namespace tarnwick::web {

// The table of the commands below, for the web host's extra commands.
std::span<const Command> TestCommands();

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
// The password change dialog opens for the control's user (nothing is sent unless OK is
// pressed); once it closes the status says "Change Password closed".
CommandReply RunTestChangePassword(const CommandCall& call);
// The control records its browser window and closes it.
CommandReply RunTestCloseBrowser(const CommandCall& call);
// The scan timer's ticks change the status each second (as a control waiting for a report).
CommandReply RunTestTicking(const CommandCall& call);
// The start-up sequence the agent skips for tests (--no-startup) runs now: login (the login
// dialog, without a remembered password), LOS preparation, then scanning.
CommandReply RunTestStartup(const CommandCall& call);
// An order of "borrower" is written to the workstation's history, taken up and sent, and
// with "file" (a Windows path) its report written there; the status then says "History: …".
CommandReply RunTestHistory(const CommandCall& call);
// Answers {"pageBaseUrl": …}: the folder of the page that hosts the control.
CommandReply RunTestPageBase(const CommandCall& call);

}  // namespace tarnwick::web
