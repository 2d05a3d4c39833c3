// The second user of the tests: looked up, made with useradd when root and missing.
#include "testing/other_user.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tarnwick::testing {

std::optional<uid_t> OtherUser() {
  // Only root may add users and run commands as them, so any other effective uid gives nullopt.
  if (geteuid() != 0) return std::nullopt;
  if (getpwnam(kOtherUserName) == nullptr) {
    const std::string command =
        std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") +
        kOtherUserName + " >/dev/null 2>&1";
    // useradd's output is discarded; a nonzero exit gives nullopt.
    if (std::system(command.c_str()) != 0) return std::nullopt;
  }
  // Looked up again because the first lookup found nothing before the user was made.
  const passwd* user = getpwnam(kOtherUserName);
  if (user == nullptr) return std::nullopt;
  return user->pw_uid;
}

int RunAsOtherUser(const std::string& command) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execlp("runuser", "runuser", "-u", kOtherUserName, "--", "sh", "-c", command.c_str(),
           static_cast<char*>(nullptr));
    // Reached only when execlp fails; the child then exits with 127.
    _exit(127);
  }
  int status = 0;
  // A failed waitpid, as on an interrupt, is simply retried.
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tarnwick::testing
