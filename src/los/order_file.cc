// Order files read with a bound and inside their drive.
#include "los/order_file.h"

#include <fmt/format.h>

#include "platform/bounded_read.h"
#include "support/control_error.h"

namespace tarnwick {

std::optional<std::string> ReadOrderFile(std::string_view path, bool first_line) {
  hostfs::BoundedRead read = hostfs::ReadBounded(path, kMaxOrderFileBytes, first_line);
  switch (read.outcome) {
    case hostfs::BoundedRead::Outcome::kRead:
      return std::move(read.bytes);
    case hostfs::BoundedRead::Outcome::kMissing:
      return std::nullopt;
    case hostfs::BoundedRead::Outcome::kTooLarge:
      throw ControlError(
          kErrPathFileAccess,
          fmt::format("The order file {} is {}larger than {} MB, far beyond any order, and was "
                      "not read or sent. Check what wrote it and export the order again",
                      path, first_line ? "a record " : "", kMaxOrderFileBytes >> 20),
          "ReadOrderFile");
    case hostfs::BoundedRead::Outcome::kLeavesDrive:
      break;
  }
  throw ControlError(kErrPathFileAccess,
                     fmt::format("The order file {} is a link that leads out of its folder's "
                                 "drive (to {}) and was not read or sent. Export the order "
                                 "again as a file of its own",
                                 path, read.detail),
                     "ReadOrderFile");
}

}  // namespace tarnwick
