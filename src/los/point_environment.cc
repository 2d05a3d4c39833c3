// Point discovery from winpoint.ini.
#include "los/point_environment.h"

#include <cctype>
#include <charconv>

#include "support/file_primitives.h"

namespace tarnwick {

double LeadingNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  size_t start = pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  auto digits = [&] {
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  };
  digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    digits();
  }
  std::string number(text.substr(start, pos - start));
  // from_chars takes no "+" and needs a digit before the point.
  bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '+' || negative)) number.erase(0, 1);
  if (!number.empty() && number.front() == '.') number.insert(0, "0");
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc()) return 0;
  return negative ? -value : value;
}

PointEnvironment DiscoverPointEnvironment(std::string_view windows_dir) {
  PointEnvironment point;
  std::string ini = std::string(windows_dir) + "\\winpoint.ini";
  if (!FileExists(ini)) return point;
  std::string application = GetIniValue(ini, "Directories", "Application", "");
  if (!FileExists(application + "\\WINPOINT.EXE")) return point;

  point.PointInstalled = true;
  point.PointImportExe = application + "\\import.exe";
  double version = LeadingNumber(GetIniValue(ini, "Program Version", "Version", ""));
  // From 5.3 the interface folders sit under the program folder, before under the templates.
  std::string base =
      GetIniValue(ini, "Directories", version >= 5.3 ? "Application" : "Templates", "");
  point.PointCreditDir = base + "\\INTRFACE\\CREDIT\\";
  point.PointServiceDir = base + "\\INTRFACE\\intsrvce\\";
  point.PointBorrowerDir = GetIniValue(ini, "Directories", "FOLDER0", "") + "\\BORROWER\\";
  if (hostfs::List(point.PointCreditDir + "*.*").empty()) point.PointInstalled = false;
  point.PointIs43 = version >= 4.3;
  return point;
}

}  // namespace tarnwick
