// The settings file's schema as numbered steps: step N brings a file from user_version N-1
// to N. A new release appends a step; it never edits one that has shipped.
#pragma once

#include <array>

namespace tarnwick {

inline constexpr std::array<const char*, 1> kSettingsSchema = {
    // 1: one table. A row with a NULL name makes its section exist (a section outlives its
    // values, as a registry key does); the other rows are the values. The id keeps the order
    // in which values were first written. NOCASE folds ASCII letters only, which is the
    // matching the stored names need.
    R"sql(
CREATE TABLE setting (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  branch  TEXT NOT NULL COLLATE NOCASE,
  section TEXT NOT NULL COLLATE NOCASE,
  name    TEXT COLLATE NOCASE,
  value   TEXT,
  CHECK ((name IS NULL) = (value IS NULL))
);
CREATE UNIQUE INDEX setting_section ON setting (branch, section) WHERE name IS NULL;
CREATE UNIQUE INDEX setting_value ON setting (branch, section, name) WHERE name IS NOT NULL;
)sql",
};

}  // namespace tarnwick
