// Finding the listener of a port: /proc/net/tcp{,6} gives the socket's inode, a process's
// /proc/PID/fd holds a link "socket:[inode]" for each socket it has open.
#include "app/web/port_holder.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick::web {
namespace fs = std::filesystem;

namespace {

constexpr const char* kListenState = "0A";

// The inode of a socket listening on `port` in one of the kernel's tables; "" when none.
std::string ListeningInode(const char* table, int port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the column titles
  const std::string port_hex = fmt::format(":{:04X}", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (state == kListenState && local.size() > port_hex.size() &&
        local.compare(local.size() - port_hex.size(), port_hex.size(), port_hex) == 0) {
      return inode;
    }
  }
  return "";
}

}  // namespace

std::string PortHolder(int port) {
  std::string inode = ListeningInode("/proc/net/tcp", port);
  if (inode.empty()) inode = ListeningInode("/proc/net/tcp6", port);
  if (inode.empty()) return "";
  const std::string wanted = "socket:[" + inode + "]";
  std::error_code ec;
  for (const auto& process : fs::directory_iterator("/proc", ec)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code fd_ec;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", fd_ec)) {
      std::error_code link_ec;
      if (fs::read_symlink(fd.path(), link_ec).string() != wanted) continue;
      std::string name;
      std::getline(std::ifstream(process.path() / "comm"), name);
      return name.empty() ? "process " + pid : fmt::format("process {} ({})", pid, name);
    }
  }
  return "a process of another user";
}

}  // namespace tarnwick::web
