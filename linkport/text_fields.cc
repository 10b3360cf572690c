#include "linkport/text_fields.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace linkport {

namespace {

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }


int fold(char c) {
  int value = static_cast<signed char>(c);
  return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

}  // namespace

bool read_text_line(common::ByteSource& in, std::string& line) {
  if (!in.get_line(line)) return false;
  // Lines are short: a plain search is quicker here than a library call.
  const auto nul = std::find(line.begin(), line.end(), '\0');
  if (nul != line.end()) line.erase(nul, line.end());
  return true;
}

bool read_text_line_view(common::ByteSource& in, std::string& spare, std::string_view& line) {
  const unsigned char* const start = in.buffered();
  const auto available = static_cast<std::size_t>(in.buffered_end() - start);
  const void* found = available == 0 ? nullptr : std::memchr(start, '\n', available);
  if (found == nullptr) {
    // The line runs past the buffer, or the buffer is empty: the byte
    // source joins the pieces and applies its rules at the input's end.
    const bool got = read_text_line(in, spare);
    line = spare;
    return got;
  }
  // A line feed follows, so no Ctrl-Z of the line is the input's last byte;
  // only a carriage return before the line feed is dropped.
  const auto* newline = static_cast<const unsigned char*>(found);
  std::size_t length = static_cast<std::size_t>(newline - start);
  if (length > 0 && start[length - 1] == '\r') --length;
  const char* text = reinterpret_cast<const char*>(start);
  if (const void* nul = std::memchr(text, '\0', length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  }
  line = std::string_view(text, length);
  in.skip_to(newline + 1);
  return true;
}

FieldSeparators::FieldSeparators(const char* separators) {
  kinds_['\''] = kinds_['"'] = kQuote;
  for (; *separators != '\0'; ++separators) kinds_[static_cast<unsigned char>(*separators)] = kSeparator;
  for (int c = 0; c < 256; ++c) {
    if (is_white_space(static_cast<char>(c))) kinds_[c] = kWhiteSpace;
  }
  kinds_[0] = kEnd;
}

int split_fields(char* text, char** fields, char* terminators, int max_fields,
                 const char* separators) {
  return split_fields(text, fields, terminators, max_fields, FieldSeparators(separators));
}

int split_fields(char* text, char** fields, char* terminators, int max_fields,
                 const FieldSeparators& separators) {
  using Kind = FieldSeparators::Kind;
  int count = 0;
  char* read = text;
  while (count < max_fields) {
    while (separators.kind(*read) == Kind::kWhiteSpace) ++read;
    if (*read == '\0') return count;

    if (fields != nullptr) fields[count] = read;
    if (terminators != nullptr) terminators[count] = '\0';
    ++count;

    // The write position trails the read position, so a field never grows
    // past the text it came from; until a quote, the two are the same.
    char* write = read;
    char quote = '\0';
    char end = '\0';  // the character that ended the field
    for (;;) {
      if (quote == '\0') {
        if (write == read) {
          while (separators.kind(*read) == Kind::kOrdinary) ++read;
          write = read;
        } else {
          while (separators.kind(*read) == Kind::kOrdinary) *write++ = *read++;
        }
        const char c = *read;
        const Kind kind = separators.kind(c);
        if (kind == Kind::kEnd) break;
        if (kind != Kind::kQuote) {
          end = c;
          break;
        }
        quote = c;
        ++read;
        continue;
      }
      const char c = *read;
      if (c == '\0') break;
      if (c == quote) {
        quote = '\0';
      } else {
        *write++ = c;
      }
      ++read;
    }
    *write = '\0';
    if (end == '\0') return count;
    ++read;

    if (separators.kind(end) == Kind::kSeparator) {
      if (terminators != nullptr) terminators[count - 1] = end;
    } else {
      while (separators.kind(*read) == Kind::kWhiteSpace) ++read;
      if (separators.kind(*read) == Kind::kSeparator) {
        if (terminators != nullptr) terminators[count - 1] = *read;
        ++read;
      }
    }
  }
  return count;
}

bool split_plain_fields(std::string_view line, std::string_view* fields, int& count,
                        int max_fields, const FieldSeparators& separators, bool spaces_allowed) {
  // The steps of split_fields in one pass, with spaces as the only white
  // space: any other byte that split_fields or the rewriting of blanks would
  // treat apart, met before the last field ends, refuses the line. Past that
  // field split_fields looks at nothing, and no rewriting there changes a
  // field.
  using Kind = FieldSeparators::Kind;
  const char* const text = line.data();
  const std::size_t size = line.size();
  int found = 0;
  std::size_t i = 0;
  while (found < max_fields) {
    while (i < size && text[i] == ' ') {
      if (!spaces_allowed) return false;
      ++i;
    }
    if (i == size) break;
    const std::size_t start = i;
    Kind kind = Kind::kOrdinary;
    while (i < size && (kind = separators.kind(text[i])) == Kind::kOrdinary) ++i;
    fields[found++] = std::string_view(text + start, i - start);
    if (i == size) break;
    if (kind == Kind::kSeparator) {
      ++i;
      continue;
    }
    if (text[i] != ' ' || !spaces_allowed) return false;
    // White space around one separator does not matter.
    ++i;
    while (i < size && text[i] == ' ') ++i;
    if (i < size && separators.kind(text[i]) == Kind::kSeparator) ++i;
  }
  count = found;
  return true;
}

void trim_blanks(char* text) {
  char* start = text;
  while (is_blank(*start)) ++start;
  std::size_t length = std::strlen(start);
  if (start != text) std::memmove(text, start, length + 1);
  while (length > 0 && is_blank(text[length - 1])) text[--length] = '\0';
}

void blanks_to_underscores(char* text) {
  // Most texts hold no blank: find them with the library's scan.
  while ((text = std::strpbrk(text, " \t")) != nullptr) *text++ = '_';
}

std::string_view clean_field(char* field) {
  if (is_blank(*field)) {
    trim_blanks(field);
    blanks_to_underscores(field);
    return std::string_view(field);
  }
  // Without leading blanks, one pass: every blank becomes "_", and the text
  // is cut after its last other character, which drops the trailing blanks.
  std::size_t end = 0;
  for (std::size_t i = 0; field[i] != '\0'; ++i) {
    if (is_blank(field[i])) {
      field[i] = '_';
    } else {
      end = i + 1;
    }
  }
  field[end] = '\0';
  return std::string_view(field, end);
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
