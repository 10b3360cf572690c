#ifndef FUZZ_JSON_H_
#define FUZZ_JSON_H_

// A strict reader of JSON texts (RFC 8259), for the checks of the tests and
// fuzz targets that read the comparer's JSON report. The programs never use
// it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string, decoded to UTF-8; a number as written
  std::vector<JsonValue> items;                             // an array
  std::vector<std::pair<std::string, JsonValue>> members;  // an object, in order

  bool is(Kind k) const { return kind == k; }
  // The member named `name` of an object, or nullptr.
  const JsonValue* member(std::string_view name) const;
};

// Parses the whole of `text` as one JSON value with optional whitespace
// around it. Refused, with a message in `*error` that gives the byte offset:
// anything RFC 8259 does not allow (trailing commas, single quotes, bare
// control bytes or invalid escapes in strings, a lone surrogate escape,
// numbers such as 01 or 1.), bytes that are not valid UTF-8, a member name
// repeated within an object, and nesting deeper than 64.
std::optional<JsonValue> parse_json(std::string_view text, std::string* error);

}  // namespace fuzz

#endif  // FUZZ_JSON_H_
