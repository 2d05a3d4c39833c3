// The command endpoint refuses what it cannot take with a status and a message, and never
// with a crash: called in-process, as the HTTP route calls it.
#include <gtest/gtest.h>

#include "app/web_host_fixture.h"

namespace tarnwick::testing {
namespace {

using nlohmann::json;

// Each body goes straight to RunBody, so the status comes from the command surface alone; every
// refusal must also carry a string "error", and afterwards the control must still be live,
// although two of the cases are a close with a wrong instance and a close without a token.
TEST_F(WebHostTest, TheCommandEndpointRefusesBadRequestsWithAReason) {
  Page page = OpenControl();
  // Adds the page's instance and token, so a case reaches the checks past the token; update lets a
  // case's fields replace them.
  auto with = [&](json fields) {
    json request = {{"instance", page.instance}, {"token", page.token}};
    request.update(fields);
    return request.dump();
  };
  // A click on MainForm by default; a case's fields replace these, so {"type", "poke"} swaps click
  // for poke before `with` adds the id and token.
  auto event = [&](json fields) {
    json request = {{"command", "event"}, {"type", "click"}, {"form", "MainForm"}};
    request.update(fields);
    return with(request);
  };
  struct Case {
    std::string body;
    int status;
  };
  // Statuses as expected: 400 for a malformed body or a field of the wrong type or range, 403 for
  // a missing token, 404 for an unknown instance, command, form, control, index or box; the lblCC
  // index 2 event shows a well-formed event gets 200.
  const Case cases[] = {
      {"not json", 400},
      {"[1, 2]", 400},
      {"{}", 400},
      {json{{"instance", 7}}.dump(), 400},
      {json{{"instance", "0000"}, {"token", page.token}, {"command", "close"}}.dump(), 404},
      {json{{"instance", page.instance}, {"command", "close"}}.dump(), 403},
      {with({{"command", "format-disk"}}), 404},
      {with({{"command", 12}}), 400},
      {event({{"type", "poke"}}), 400},
      {event({{"type", nullptr}}), 400},
      {event({{"form", "Login"}}), 404},
      {event({{"control", "btnLaunch"}}), 404},
      {event({{"control", "lblCC"}}), 404},
      {event({{"control", "lblCC"}, {"index", 9}}), 404},
      {event({{"control", "lblCC"}, {"index", "2"}}), 400},
      {event({{"type", "key"}, {"control", "txtCCName"}}), 400},
      {event({{"type", "key"}, {"control", "txtCCName"}, {"key", 300}}), 400},
      {event({{"control", "lblHelp"}, {"seq", -1}}), 400},
      {event({{"control", "lblCC"}, {"index", 2}}), 200},
      {with({{"command", "answer"}}), 400},
      {with({{"command", "answer"}, {"box", 1}, {"answer", kVbOk}}), 404},
      {with({{"command", "answer"}, {"box", 1}, {"answer", 99}}), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    web::CommandReply reply = host_.Commands().RunBody(c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body.dump();
    // A 200 reply's body is not checked.
    if (c.status != 200) {
      EXPECT_TRUE(reply.body["error"].is_string()) << reply.body.dump();
    }
  }
  EXPECT_FALSE(page.control->Ended()) << "nothing of that ended the control";
}

// The plain surface is built over the same instances without the extra commands, so test-msgbox is
// unknown to it (404); host_.Commands() has them from options.extra_commands.
TEST_F(WebHostTest, TestHooksAreOnlyForTestAgents) {
  Page page = OpenControl();
  web::CommandSurface plain(host_.Instances());
  json request = {{"instance", page.instance}, {"token", page.token}, {"command", "test-msgbox"}};
  EXPECT_EQ(plain.Run(request).status, 404);
  EXPECT_EQ(host_.Commands().Run(request).status, 200);
}

}  // namespace
}  // namespace tarnwick::testing
