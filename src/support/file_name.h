// Names taken from outside data (page properties, server answers, LOS records) made fit to be
// one file or folder name, so that no such name can lead a path out of its folder.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// `name` without path separators, the characters Windows forbids in names (: * ? " < > |)
// and control characters, and without the dots and blanks Windows drops at its end and that
// would make it "." or "..". "" when nothing is left.
std::string FileNameFrom(std::string_view name);

}  // namespace tarnwick
