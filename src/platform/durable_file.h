// Writes that survive a crash or a power cut: the bytes are flushed to the disk before the
// file takes its name, and the folder's entry is flushed after.
#pragma once

#include <filesystem>
#include <string_view>

namespace tarnwick {

// Writes `bytes` to `path` through a new temporary file of a random name beside it (made
// exclusively, never through a link): write, fsync, rename, fsync of the folder.
// A reader sees the old file or the whole new one, never part of it. Throws
// std::system_error naming the file on failure.
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);
// Appends `bytes` to `path` (made if missing) and flushes them to the disk.
void AppendDurably(const std::filesystem::path& path, std::string_view bytes);
// Flushes a folder's entries (new, renamed and removed names) to the disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tarnwick
