// What the agent's process sets for itself at start: the files and folders it makes are its
// user's alone (mailbox answers and reports hold credit data), and it leaves no core dump (a
// logged-in agent's memory holds the password).
#pragma once

namespace tarnwick {

// umask 077; the process is not dumpable (no core file, no reading of its memory by others
// of the same user through /proc) and its core size limit is 0.
void HardenProcess();

}  // namespace tarnwick
