// The program's resources (Point templates, cursor, icons): built into the binary, or
// replaced name by name from a folder the provider ships.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The bytes of the named resource (name compared without regard to case): the file of that
// name in the override folder when there is one, else the built-in copy; nullopt when
// neither holds it.
std::optional<std::string> ResourceBytes(std::string_view name);

// A host folder whose files replace the built-in resources of the same names (directly in
// the folder, or one level down as in the source tree's resources/). An empty path removes
// the override.
void SetResourceOverrideDir(std::filesystem::path folder);

// While no override folder is set, Point gets the built-in templates, a sample set for trying
// the agent out: the note that says so, for the console and the activity log; nullopt once
// the provider's templates are in force.
std::optional<std::string> SampleTemplatesNote();

// The built-in resources; the table is generated at build time from resources/.
struct EmbeddedResource {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

}  // namespace tarnwick
