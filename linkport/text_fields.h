#ifndef LINKPORT_TEXT_FIELDS_H_
#define LINKPORT_TEXT_FIELDS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"

namespace linkport {

// Small text operations shared by the converter's line readers, its defaults
// file and its command line. They work on zero-terminated 8-bit texts owned by
// the caller, in place and without allocating, and never report an error.
//
// Character classes are fixed, whatever the locale:
//   blank:       space and tab;
//   white space: tab, line feed, vertical tab, form feed, carriage return
//                (9 to 13) and space;
//   quote:       the apostrophe and the double quote mark.
// Bytes from 128 to 255 belong to none of them, nor does the zero byte.

// A blank: space or tab. Takes a char or a byte of ByteSource::get() alike.
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

// `text` without its leading and trailing blanks.
inline std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Whether `text` begins with `prefix`, byte for byte.
inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads the next line of `in` into `line`, without its line end, and cuts the
// text at its first zero byte: the line readers see every line as a
// zero-terminated text, so a NUL byte ends the text of its line and the rest
// of that physical line is ignored. Lines of any length are read whole; a
// last line without a line end keeps all its characters. Returns false, with
// `line` empty, at the end of the input. The buffer is reused, so reading
// line after line allocates only when a line is longer than any before it.
bool read_text_line(common::ByteSource& in, std::string& line);

// Reads the next line as read_text_line does, into `line` as a view. Where the
// line and its line feed lie whole in the input's buffer, the view points
// there and nothing is copied; otherwise the line is read into `spare` and
// the view points into it. The view stays valid until the next read of `in`
// or change of `spare`. Returns false, with `line` empty, at the end of the
// input.
bool read_text_line_view(common::ByteSource& in, std::string& spare, std::string_view& line);

// Cuts `text` into at most `max_fields` fields, in place, and returns how many
// it found. Fields are divided by white space and by any character of
// `separators` (empty: white space only); white space around one separator
// does not matter, so "a , b" is two fields, while "a,,b" is three with an
// empty one between. A quote character opens a quote that the same character
// closes: inside it every character is kept, and the quote characters never
// reach the field ("ab'c,d'e" is the one field "abc,de"; a quote that is never
// closed runs to the end of the text). A separator at the end of the text adds
// no field.
//
// fields[i] receives the start of each field inside `text`, now ended by a
// zero byte; terminators[i] the separator that ended field i, or zero. Either
// array may be null; each must hold at least max_fields entries. With
// max_fields zero or less nothing is looked at; with more fields than
// max_fields the rest of the text is ignored.
int split_fields(char* text, char** fields, char* terminators, int max_fields,
                 const char* separators);

// The separators of split_fields looked up per byte, for a reader that splits
// many lines with the same ones.
class FieldSeparators {
 public:
  explicit FieldSeparators(const char* separators);

  // What a byte is to split_fields, white space before separator.
  enum Kind : unsigned char { kOrdinary, kEnd, kWhiteSpace, kSeparator, kQuote };
  Kind kind(char c) const { return kinds_[static_cast<unsigned char>(c)]; }

 private:
  std::array<Kind, 256> kinds_{};
};

// split_fields with the separators given as a FieldSeparators.
int split_fields(char* text, char** fields, char* terminators, int max_fields,
                 const FieldSeparators& separators);

// split_fields for a line that needs none of its rewriting: when `line`
// holds no quote and no white space other than spaces (and, with
// `spaces_allowed` false, no space either), stores in `count` and `fields`
// what split_fields would find in it, as views of `line`, and returns true.
// For any other line returns false and leaves `count` alone (`fields` may
// have been written), so that the caller takes split_fields on a copy.
bool split_plain_fields(std::string_view line, std::string_view* fields, int& count,
                        int max_fields, const FieldSeparators& separators, bool spaces_allowed);

// Removes the leading and trailing blanks of `text` in place.
void trim_blanks(char* text);

// Turns every blank of `text` into an underscore.
void blanks_to_underscores(char* text);

// Makes a field fit to be written as a component, pin or net name: removes
// its leading and trailing blanks and turns the blanks inside it into
// underscores, in place. Returns the cleaned text, which stays inside
// `field`; the caller checks its length.
std::string_view clean_field(char* field);

// Compares at most n characters of two texts, letters A to Z taken as a to z.
// Returns 0 when they agree over those characters (or up to a common end that
// comes sooner), else the difference of the first differing characters, taken
// as signed 8-bit values after folding.
int compare_nocase(const char* first, const char* second, std::size_t n);

// Hands out the options of an argument vector one at a time, in command-line
// order, wherever they stand among the other arguments. An option is an
// argument whose first characters equal `prefix` (compared with
// compare_nocase). Every option handed out is taken out of the vector; once
// take_option() has returned nothing, the vector holds the program name and
// the other arguments in their command-line order. The program name in the
// first place is never taken. Each argument is looked at once, so taking all
// options costs time linear in the number of arguments.
class OptionScanner {
 public:
  OptionScanner(std::vector<std::string>& args, std::string prefix);
  OptionScanner(const OptionScanner&) = delete;
  OptionScanner& operator=(const OptionScanner&) = delete;

  // The text after the prefix of the next option, or nothing when no option
  // is left.
  std::optional<std::string> take_option();

 private:
  std::vector<std::string>& args_;
  std::string prefix_;
  std::size_t read_ = 1;   // next argument to look at
  std::size_t write_ = 1;  // where the next argument that stays goes
};

}  // namespace linkport

#endif  // LINKPORT_TEXT_FIELDS_H_
