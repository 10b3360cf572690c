#include "linkport/text_fields.h"

#include <array>
#include <cstring>
#include <utility>

namespace linkport {

namespace {

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_quote(char c) { return c == '\'' || c == '"'; }

// The separator characters of one split_fields call, looked up per byte
// without a search through the separator text; never the zero byte.
class SeparatorSet {
 public:
  explicit SeparatorSet(const char* separators) {
    for (; *separators != '\0'; ++separators) member_[static_cast<unsigned char>(*separators)] = true;
  }
  bool contains(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> member_{};
};

int fold(char c) {
  int value = static_cast<signed char>(c);
  return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

}  // namespace

bool read_text_line(common::ByteSource& in, std::string& line) {
  if (!in.get_line(line)) return false;
  std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return true;
}

int split_fields(char* text, char** fields, char* terminators, int max_fields,
                 const char* separators) {
  const SeparatorSet separator(separators);
  int count = 0;
  char* read = text;
  while (count < max_fields) {
    while (is_white_space(*read)) ++read;
    if (*read == '\0') return count;

    if (fields != nullptr) fields[count] = read;
    if (terminators != nullptr) terminators[count] = '\0';
    ++count;

    // The write position trails the read position, so a field never grows
    // past the text it came from.
    char* write = read;
    char quote = '\0';
    char end = '\0';  // the character that ended the field
    for (;;) {
      char c = *read;
      if (c == '\0') break;
      if (quote != '\0') {
        if (c == quote) {
          quote = '\0';
        } else {
          *write++ = c;
        }
        ++read;
        continue;
      }
      if (is_white_space(c) || separator.contains(c)) {
        end = c;
        break;
      }
      if (is_quote(c)) {
        quote = c;
      } else {
        *write++ = c;
      }
      ++read;
    }
    *write = '\0';
    if (end == '\0') return count;
    ++read;

    if (separator.contains(end) && !is_white_space(end)) {
      if (terminators != nullptr) terminators[count - 1] = end;
    } else {
      while (is_white_space(*read)) ++read;
      if (separator.contains(*read)) {
        if (terminators != nullptr) terminators[count - 1] = *read;
        ++read;
      }
    }
  }
  return count;
}

void trim_blanks(char* text) {
  char* start = text;
  while (is_blank(*start)) ++start;
  std::size_t length = std::strlen(start);
  if (start != text) std::memmove(text, start, length + 1);
  while (length > 0 && is_blank(text[length - 1])) text[--length] = '\0';
}

void blanks_to_underscores(char* text) {
  for (; *text != '\0'; ++text) {
    if (is_blank(*text)) *text = '_';
  }
}

std::string_view clean_field(char* field) {
  trim_blanks(field);
  blanks_to_underscores(field);
  return std::string_view(field);
}

int compare_nocase(const char* first, const char* second, std::size_t n) {
  if (n == 0) return 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    int a = fold(first[i]);
    int b = fold(second[i]);
    if (a != b) return a - b;
    if (a == 0) return 0;
  }
  return fold(first[n - 1]) - fold(second[n - 1]);
}

OptionScanner::OptionScanner(std::vector<std::string>& args, std::string prefix)
    : args_(args), prefix_(std::move(prefix)) {}

std::optional<std::string> OptionScanner::take_option() {
  while (read_ < args_.size()) {
    std::string& arg = args_[read_++];
    if (compare_nocase(arg.c_str(), prefix_.c_str(), prefix_.size()) == 0) {
      return std::string(arg.c_str() + prefix_.size());
    }
    if (write_ != read_ - 1) args_[write_] = std::move(arg);
    ++write_;
  }
  args_.resize(write_);
  return std::nullopt;
}

}  // namespace linkport
