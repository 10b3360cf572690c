#ifndef LINKPORT_LINE_FIELDS_H_
#define LINKPORT_LINE_FIELDS_H_

#include <cstddef>
#include <cstdint>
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
// them from 1.
class TrimmedLines {
 public:
  explicit TrimmedLines(common::ByteSource& in) : in_(in) {}

  // The next line, or false at the end of the input. The view stays valid
  // until the next call.
  bool next(std::string_view& line);

  // The number of the line last handed out; 0 before the first.
  std::uint64_t number() const { return number_; }

 private:
  common::ByteSource& in_;
  std::string spare_;
  std::uint64_t number_ = 0;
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
    while (at_ < line_.size() && !divides(line_[at_])) ++at_;
    field = line_.substr(start, at_ - start);
    return true;
  }

 private:
  bool divides(char c) const { return is_blank(c) || (c == separator_ && c != '\0'); }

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
