// Object-safety answers for the scripting and the initialization interfaces.
#include "control/object_safety.h"

#include <array>

namespace tarnwick {

namespace {

enum class Group { kNone, kScripting, kInitialization };

constexpr std::string_view kIDispatch = "{00020400-0000-0000-C000-000000000046}";
constexpr std::array<std::string_view, 3> kPersistInterfaces = {
    "{0000010A-0000-0000-C000-000000000046}",  // IPersistStorage
    "{00000109-0000-0000-C000-000000000046}",  // IPersistStream
    "{37D84F60-42CB-11CE-8135-00AA004BB851}",  // IPersistPropertyBag
};

// Maps an interface id's text to the group whose flag governs it. The cut stops at the first NUL
// and keeps at most 39 characters, so bytes after a NUL do not spoil the match.
Group GroupOf(std::string_view interface_id) {
  // The text form is compared as the 40-character conversion leaves it: up to its first NUL.
  interface_id = interface_id.substr(0, std::min<size_t>(interface_id.find('\0'), 39));
  if (interface_id == kIDispatch) return Group::kScripting;
  for (auto id : kPersistInterfaces) {
    if (interface_id == id) return Group::kInitialization;
  }
  return Group::kNone;
}

}  // namespace

// A known interface always reports both options as supported. It enables only its own group's
// option, and only when that group's flag is set; an unknown id gets kENoInterface and no options.
SafetyOptions GetInterfaceSafetyOptions(std::string_view interface_id, const SafetyFlags& flags) {
  SafetyOptions options;
  options.supported = kSafeForUntrustedCaller | kSafeForUntrustedData;
  switch (GroupOf(interface_id)) {
    case Group::kScripting:
      options.enabled = flags.safe_for_scripting ? kSafeForUntrustedCaller : 0;
      break;
    case Group::kInitialization:
      options.enabled = flags.safe_for_initializing ? kSafeForUntrustedData : 0;
      break;
    case Group::kNone:
      return {kENoInterface, 0, 0};
  }
  return options;
}

std::uint32_t SetInterfaceSafetyOptions(std::string_view interface_id, std::uint32_t option_mask,
                                        std::uint32_t enabled_options, const SafetyFlags& flags) {
  // Only options both masked and enabled count as asked. The call succeeds just when exactly its
  // group's single option is asked and the flag allows it, so asking both options for the
  // scripting interface fails.
  std::uint32_t asked = option_mask & enabled_options;
  switch (GroupOf(interface_id)) {
    case Group::kScripting:
      return asked == kSafeForUntrustedCaller && flags.safe_for_scripting ? kSOk : kEFail;
    case Group::kInitialization:
      return asked == kSafeForUntrustedData && flags.safe_for_initializing ? kSOk : kEFail;
    case Group::kNone:
      break;
  }
  return kENoInterface;
}

}  // namespace tarnwick
