// The control's answers to the browser's safety queries: it may be scripted by the page
// and initialized from the page's parameters without a security prompt.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

inline constexpr std::uint32_t kSOk = 0;
inline constexpr std::uint32_t kENoInterface = 0x80004002u;
inline constexpr std::uint32_t kEFail = 0x80004005u;

inline constexpr std::uint32_t kSafeForUntrustedCaller = 1;
inline constexpr std::uint32_t kSafeForUntrustedData = 2;

// What a control answers to the queries; both are set as a control is made and never change.
struct SafetyFlags {
  bool safe_for_scripting = true;
  bool safe_for_initializing = true;
};

struct SafetyOptions {
  std::uint32_t result = kSOk;
  std::uint32_t supported = 0;
  std::uint32_t enabled = 0;
};

// Interface identifiers in their registry text form, "{00020400-0000-0000-C000-000000000046}",
// compared up to the first NUL as the platform's conversion leaves them.
SafetyOptions GetInterfaceSafetyOptions(std::string_view interface_id, const SafetyFlags& flags);
std::uint32_t SetInterfaceSafetyOptions(std::string_view interface_id, std::uint32_t option_mask,
                                        std::uint32_t enabled_options, const SafetyFlags& flags);

}  // namespace tarnwick
