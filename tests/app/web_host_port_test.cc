// The agent's port is its own: a second agent on it is refused and told who holds it; when
// that is a Tarnwick agent, it is given that agent's page to open instead.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "app/web/web_host.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;
class WebHostPortTest : public testing::SandboxTest {};

TEST_F(WebHostPortTest, ASecondListenerIsRefusedAndNamesTheHolder) {
  // The first listener allows port sharing, as a web host that asks for it would.
  const int first = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(first, 0);
  int yes = 1;
  setsockopt(first, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(first, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(first, 4), 0);
  socklen_t length = sizeof address;
  getsockname(first, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);

  web::WebHostOptions options;
  options.port = port;
  web::WebHost second(options);
  try {
    second.Start();
    ADD_FAILURE() << "a second listener on port " << port;
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("127.0.0.1:" + std::to_string(port)));
    EXPECT_THAT(error.what(), HasSubstr("process " + std::to_string(getpid())));
  }
  close(first);
}

TEST_F(WebHostPortTest, ASecondAgentOnThePortGivesTheRunningAgentsPage) {
  web::WebHostOptions options;
  options.provider = "P";
  options.user = "U";
  options.port = 0;  // the agent's own port may well be held by an agent that is running
  web::WebHost first(options);
  options.port = first.Start();
  web::WebHost second(options);
  try {
    second.Start();
    ADD_FAILURE() << "a second agent on port " << options.port;
  } catch (const web::PortHeldByAgent& held) {
    EXPECT_EQ(held.Address(), first.ControlAddress());
    EXPECT_THAT(held.what(), HasSubstr("process " + std::to_string(getpid())));
  }
  first.Stop();
}

}  // namespace
}  // namespace tarnwick
