// Percent-encoding of query strings and form bodies (application/x-www-form-urlencoded),
// so identities, passwords and time stamps holding "&", "=", "+", "%" or blanks reach the
// server as they were typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct FormField {
  std::string name;
  std::string value;
};

// Every byte except the unreserved A-Z a-z 0-9 "-" "." "_" "~" becomes %XX (upper-case hex);
// a blank becomes %20, which query and form readers alike take back as a blank.
std::string PercentEncode(std::string_view text);

// The reverse, as form readers do it: %XX to its byte, "+" to a blank; a "%" not followed by
// two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// "name=value&name=value" with names and values encoded, in the order given.
std::string EncodeForm(const std::vector<FormField>& fields);

// url + "?" + EncodeForm(fields).
std::string WithQuery(std::string_view url, const std::vector<FormField>& fields);

// The fields of a query string or form body, decoded, in order. A part without "=" is a
// name with an empty value; empty parts are skipped.
std::vector<FormField> DecodeForm(std::string_view text);

}  // namespace tarnwick
