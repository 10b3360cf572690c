#ifndef LINKPORT_LINE_FIELDS_H_
#define LINKPORT_LINE_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "linkport/text_fields.h"

namespace linkport {

// The lines and fields of the line-based board formats (gEDA/PCB, Protel,
// PADS, Telesis): fields are texts divided by blanks (space and tab) and,
// where a format uses one, by a separator character as well. Nothing is
// quoted or escaped, and nothing is copied: lines are views of the input's
// buffer where they lie whole in it, and fields are views of the line.

// Hands out the lines of an input, read as read_text_line_view() reads them
// (text_fields.h), each without its leading and trailing blanks, and counts
// them from 1, or from `lines_before` + 1 where the input is a later part of
// a file.
class TrimmedLines {
 public:
  explicit TrimmedLines(common::ByteSource& in, std::uint64_t lines_before = 0)
      : in_(in), number_(lines_before) {}

  // The next line, or false at the end of the input. The view stays valid
  // until the next call.
  bool next(std::string_view& line);

  // The number of the line last handed out; 0 before the first.
  std::uint64_t number() const { return number_; }

 private:
  common::ByteSource& in_;
  std::string spare_;
  std::uint64_t number_;
};

// Hands out the fields of one line in order.
class FieldCursor {
 public:
  // `separator` is a second character that divides fields, or '\0' for none.
  explicit FieldCursor(std::string_view line, char separator = '\0')
      : line_(line), separator_(separator) {}

  // The next field, or false when only dividers are left.
  bool next(std::string_view& field) {
    while (at_ < line_.size() && divides(line_[at_])) ++at_;
    if (at_ == line_.size()) return false;
    const std::size_t start = at_;
    at_ = end_of_field(start);
    field = line_.substr(start, at_ - start);
    return true;
  }

 private:
  bool divides(char c) const { return is_blank(c) || (c == separator_ && c != '\0'); }

  // Where the field that goes on at `at` ends: eight bytes at a time while
  // eight are left, as fields are mostly longer than a few bytes.
  std::size_t end_of_field(std::size_t at) const {
    const char* const text = line_.data();
    for (; line_.size() - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + at, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      word = __builtin_bswap64(word);
#endif
      std::uint64_t found = bytes_equal(word, ' ') | bytes_equal(word, '\t');
      if (separator_ != '\0') found |= bytes_equal(word, separator_);
      if (found != 0) return at + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
    }
    while (at < line_.size() && !divides(text[at])) ++at;
    return at;
  }

  // The high bit of each byte of `word` that is `c`, and maybe of bytes
  // after the first such one (borrows), but of none before it.
  static std::uint64_t bytes_equal(std::uint64_t word, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & (kOnes << 7);
  }

  std::string_view line_;
  char separator_;
  std::size_t at_ = 0;
};

// A pin field cut in two at its last `separator`: "U1-A-3" with '-' is
// component "U1-A" and pin "3", as reference designators hold separators more
// often than pin names do. Returns false when the field holds no separator;
// either part may be empty (the caller's limits reject that).
bool split_at_last(std::string_view field, char separator, std::string_view& component,
                   std::string_view& pin);

// Whether `text` is `upper` (a keyword in capitals), letters a to z taken as
// A to Z.
bool equals_ignoring_case(std::string_view text, std::string_view upper);

}  // namespace linkport

#endif  // LINKPORT_LINE_FIELDS_H_
