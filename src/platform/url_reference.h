// Addresses that a fetched page names relative to itself, made whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The absolute http or https address that `reference` (as written in the page at `base`)
// stands for; nullopt when it cannot be read or names another kind of address (file:,
// data:, javascript: and the like).
std::optional<std::string> ResolveWebReference(const std::string& base, std::string_view reference);

}  // namespace tarnwick
