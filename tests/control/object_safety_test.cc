// The answers to the browser's safety queries.
#include "control/object_safety.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

constexpr const char* kDispatch = "{00020400-0000-0000-C000-000000000046}";
constexpr const char* kPropertyBag = "{37D84F60-42CB-11CE-8135-00AA004BB851}";
constexpr const char* kStream = "{00000109-0000-0000-C000-000000000046}";
constexpr const char* kStorage = "{0000010A-0000-0000-C000-000000000046}";
constexpr const char* kUnknown = "{00000000-0000-0000-C000-000000000046}";

TEST(ObjectSafetyTest, GetOptionsByInterfaceGroup) {
  struct Case {
    std::string id;
    SafetyFlags flags;
    SafetyOptions expected;
  };
  // Each group reports both bits, 3, as supported but enables only its own bit, and only while its
  // flag is set. kDispatch gets 1 with the first flag on and 0 with it off; kPropertyBag and
  // kStorage get 2; kStream gets 0 because its second flag is off. The embedded-NUL row expects
  // the id to be read only up to its first NUL. The lowercase copy of kDispatch expects a
  // case-sensitive match.
  const Case cases[] = {
      {kDispatch, {true, true}, {kSOk, 3, 1}},
      {kDispatch, {false, true}, {kSOk, 3, 0}},
      {kPropertyBag, {true, true}, {kSOk, 3, 2}},
      {kStream, {true, false}, {kSOk, 3, 0}},
      {kStorage, {true, true}, {kSOk, 3, 2}},
      {std::string(kStorage) + std::string(1, '\0') + "junk", {true, true}, {kSOk, 3, 2}},
      {"{00020400-0000-0000-c000-000000000046}", {true, true}, {kENoInterface, 0, 0}},
      {kUnknown, {true, true}, {kENoInterface, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Each row is independent: the call is given only the id and flags, with no state carried from
    // earlier rows.
    SafetyOptions got = GetInterfaceSafetyOptions(c.id, c.flags);
    EXPECT_EQ(got.result, c.expected.result);
    EXPECT_EQ(got.supported, c.expected.supported);
    EXPECT_EQ(got.enabled, c.expected.enabled);
  }
}

TEST(ObjectSafetyTest, SetOptionsAcceptsOnlyTheGroupsOwnBit) {
  struct Case {
    const char* id;
    std::uint32_t mask;
    std::uint32_t enabled;
    SafetyFlags flags;
    std::uint32_t expected;
  };
  // {kStream, 2, 3} succeeds because bits outside the mask are not checked: 3 & 2 leaves 2, which
  // is the group's own bit. {kDispatch, 3, 3} fails because it asks to enable bit 2, which is not
  // the dispatch group's bit. A group whose flag is off refuses even its own bit.
  const Case cases[] = {
      {kDispatch, 1, 1, {true, true}, kSOk},         {kDispatch, 3, 1, {true, true}, kSOk},
      {kDispatch, 3, 3, {true, true}, kEFail},       {kDispatch, 1, 1, {false, true}, kEFail},
      {kPropertyBag, 2, 2, {true, true}, kSOk},      {kStream, 2, 3, {true, true}, kSOk},
      {kStorage, 1, 1, {true, true}, kEFail},        {kStorage, 2, 2, {true, false}, kEFail},
      {kUnknown, 1, 1, {true, true}, kENoInterface},
  };
  for (const auto& c : cases) {
    // The trace names id, mask and enabled, so a failing row can be told apart from others with
    // the same id.
    SCOPED_TRACE(std::string(c.id) + " mask " + std::to_string(c.mask) + " enabled " +
                 std::to_string(c.enabled));
    EXPECT_EQ(SetInterfaceSafetyOptions(c.id, c.mask, c.enabled, c.flags), c.expected);
  }
}

}  // namespace
}  // namespace tarnwick
