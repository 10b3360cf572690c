#include "linkport/line_fields.h"

#include "linkport/text_fields.h"

namespace linkport {

bool TrimmedLines::next(std::string_view& line) {
  if (!read_text_line_view(in_, spare_, line)) return false;
  ++number_;
  line = trimmed(line);
  return true;
}

bool split_at_last(std::string_view field, char separator, std::string_view& component,
                   std::string_view& pin) {
  const std::size_t at = field.rfind(separator);
  if (at == std::string_view::npos) return false;
  component = field.substr(0, at);
  pin = field.substr(at + 1);
  return true;
}

bool equals_ignoring_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

}  // namespace linkport
