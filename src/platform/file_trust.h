// Whether a file may be trusted with what the agent reads or runs from it. A program, the
// LOS's settings file or a template that another user can change would let that user act as
// the workstation's user, so those files are held to the rule an SSH daemon holds its keys
// to: the file and every folder above it belong to this user or to root, and nobody else may
// write them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class HostFiles;

// The first of the file (links followed) and the folders above it, up to "/", that another
// user owns or may write, named with its owner and mode ("/srv/x (owner ann, mode 0777) may
// be written by other users"); nullopt when only this user and root can change them. A
// folder with the sticky bit (such as /tmp) may be writable by all: nobody can replace what
// another put in it. A file of the owner's own group (a user private group) may be writable
// by that group. A path that does not exist is checked as far as it does.
std::optional<std::string> OtherUserControl(const std::filesystem::path& host);

// OtherUserControl for a Windows or host path (through the drive map); nullopt when the path
// does not map.
std::optional<std::string> OtherUserControlOf(const HostFiles& files, std::string_view path);

// Throws the file-access ControlError (75) when another user controls `path`: `use` says
// what the agent would have done ("run", "read the LOS settings from").
void RequireOwnFile(const HostFiles& files, std::string_view path, std::string_view use);

// The message RequireOwnFile gives, for callers that report refusals their own way.
std::string OtherUserControlMessage(std::string_view path, std::string_view use,
                                    std::string_view why);

}  // namespace tarnwick
