// Print jobs kept as numbered PDF files.
#include "output/folder_printer.h"

#include <fmt/format.h>

#include <system_error>

#include "platform/durable_file.h"
#include "support/safe_file_name.h"

namespace tarnwick {

namespace fs = std::filesystem;

PrintOutcome FolderPrinter::PrintPdf(const std::string& printer, const std::string& title,
                                     const std::string& pdf, std::chrono::milliseconds timeout,
                                     std::stop_token stop) {
  (void)printer;
  (void)timeout;
  (void)stop;
  // The lock covers counting, choosing the name and writing, so two jobs printed at the same time
  // never get the same number.
  std::lock_guard lock(mutex_);
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    return {PrintOutcome::Kind::kFailed,
            fmt::format("cannot make the print folder {} ({}): check that it may be written",
                        folder_.string(), ec.message())};
  }
  // The next number after the jobs already there.
  int number = 1;
  // If the folder cannot be read, the iterator is empty and the count stays at 1.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (entry.path().extension() == ".pdf") ++number;
  }
  fs::path file;
  // The name is moved past any existing file. With only "0002 b.pdf" left, the count gives 2, so a
  // job titled "b" becomes "0003 b.pdf". The title is cut to 60 characters.
  do {
    file = folder_ / fmt::format("{:04} {}.pdf", number++, SafeFileName(title).substr(0, 60));
  } while (fs::exists(file, ec));
  try {
    WriteFileDurably(file, pdf);
  } catch (const std::system_error& error) {
    return {PrintOutcome::Kind::kFailed,
            fmt::format("cannot keep the printed page: {}; check that {} may be written",
                        error.what(), folder_.string())};
  }
  // The job counts as printed once the file is written; the timeout and stop token are ignored.
  return {PrintOutcome::Kind::kPrinted, ""};
}

}  // namespace tarnwick
