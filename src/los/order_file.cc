// Order files read with a bound and inside their drive.
#include "los/order_file.h"

#include <fmt/format.h>

#include "platform/bounded_read.h"
#include "platform/file_claim.h"
#include "support/control_error.h"

namespace tarnwick {

namespace {

[[noreturn]] void ThrowLeavesDrive(std::string_view path, std::string_view real) {
  throw ControlError(kErrPathFileAccess,
                     fmt::format("The order file {} is a link that leads out of its folder's "
                                 "drive (to {}) and was not read or sent. Export the order "
                                 "again as a file of its own",
                                 path, real),
                     "ReadOrderFile");
}

}  // namespace

std::optional<std::string> ReadOrderFile(const HostFiles& files, const FileClaim& claim,
                                         std::string_view path, bool first_line) {
  // A claim is taken on the file the path names, never through a last link; a folder on the
  // way may still be one.
  if (claim.Held()) {
    if (std::optional<std::string> real = LeadsOutOfDrive(files, path)) {
      ThrowLeavesDrive(path, *real);
    }
  }
  BoundedRead read = claim.Held() ? claim.Read(kMaxOrderFileBytes, first_line)
                                  : ReadBounded(files, path, kMaxOrderFileBytes, first_line);
  switch (read.outcome) {
    case BoundedRead::Outcome::kRead:
      return std::move(read.bytes);
    case BoundedRead::Outcome::kMissing:
      return std::nullopt;
    case BoundedRead::Outcome::kTooLarge:
      throw ControlError(
          kErrPathFileAccess,
          fmt::format("The order file {} is {}larger than {} MB, far beyond any order, and was "
                      "not read or sent. Check what wrote it and export the order again",
                      path, first_line ? "a record " : "", kMaxOrderFileBytes >> 20),
          "ReadOrderFile");
    case BoundedRead::Outcome::kLeavesDrive:
      break;
  }
  ThrowLeavesDrive(path, read.detail);
}

}  // namespace tarnwick
