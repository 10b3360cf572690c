#ifndef LINKPORT_NETLIST_WRITER_H_
#define LINKPORT_NETLIST_WRITER_H_

#include <cstddef>
#include <exception>
#include <string_view>

#include "common/output.h"
#include "linkport/failures.h"

namespace linkport {

// What a reader may hand to the writer: a component or pin of 1 to
// kMaxPartLength characters, a net name of at most kMaxNameLength (the
// Schema reader's may be empty), none of them with blanks or tabs (readers
// write those as "_"). Every reader checks its texts against these limits;
// the column rules below rely on them.
inline constexpr std::size_t kMaxPartLength = 12;
inline constexpr std::size_t kMaxNameLength = 78;

// True when `text` may be written as a component or a pin.
inline bool is_valid_part(std::string_view text) {
  return !text.empty() && text.size() <= kMaxPartLength;
}

// How a net name that does not fit after the pairs is put on its own
// continuation line.
enum class NameWrap {
  // " \", line end, one blank, the name, line end (FutureNet and Schema).
  kOneBlank,
  // " \", line end, then the ordinary name piece: two blanks, the name, line
  // end (DuNMAR).
  kTwoBlanks,
};

// Lays nets out as native netlist lines: one logical line per net, its
// (component, pin) pairs first and its name last, in physical lines of at most
// 80 characters (line end not counted) joined by " \" continuations.
//
// For each net the reader calls write_pair() once per pair, in input order,
// then write_net_name() or end_net_line(); either one ends the physical line,
// so every net begins at column 0 with no pair before it. The writer never
// changes or checks the texts: the reader has already held them to the
// limits above.
//
// Column rules:
//   - a pair is "COMPONENT PIN"; the pairs of one physical line are divided
//     by two blanks;
//   - a pair goes to a continuation line (" \", line end, two blanks) when
//     component + pin + column + 5 would exceed 80, so that lines of pairs end
//     at column 78 at most and the " \" still fits;
//   - the name follows two blanks on the same line when name + column + 2 does
//     not exceed 80, else it is wrapped as `wrap` says.
// Lines end with common::kLineEnd.
//
// A text that ends in a backslash (names such as WR\ for an active-low
// signal), or in a backslash and a stray carriage return (which the line feed
// after it would make a CR LF line end), never stands directly before a line
// end: the native reader would take the backslash and the line end as a
// continuation and join the next net to this one. A blank goes between them, which makes the backslash an
// ordinary character again; a name counts that blank when it is fitted to
// the line. Only a 78-character name ending in a backslash, in the DuNMAR
// layout, so gets a line of 81 characters; as a wrapped line would be just as
// long, it stays on the line where the net begins.
//
// Every write is checked: when the output has failed, the writer ends the run
// through write_error() ("error during write").
class NetlistWriter {
 public:
  NetlistWriter(common::Output& out, NameWrap wrap) : out_(out), wrap_(wrap) {}
  NetlistWriter(const NetlistWriter&) = delete;
  NetlistWriter& operator=(const NetlistWriter&) = delete;

  void write_pair(std::string_view component, std::string_view pin);

  // Ends the current net with its name; a net without pairs is the name
  // alone, after two blanks. An empty name ends the line with two blanks.
  void write_net_name(std::string_view name);

  // Ends the current net without a name: a bare line end.
  void end_net_line();

  // Writes nets that another writer of the same layout laid out, whole: at
  // the start of a net, from the start of one to the end of one.
  void write_laid_out(std::string_view nets) {
    write(nets);
    check();
  }
  NameWrap wrap() const { return wrap_; }

  // A failure met by other threads while they wrote nets that the file gave
  // before the point where its reader stopped (threaded_assembly.h): it came
  // first, so it outranks what stopped the reader. Null when none.
  void set_earlier_failure(std::exception_ptr failure) { earlier_failure_ = failure; }
  std::exception_ptr earlier_failure() const { return earlier_failure_; }

 private:
  void write(std::string_view bytes) { out_.write(bytes); }
  // Ends the physical line, and with it the net.
  void end_line();
  void check() {
    if (out_.failed()) write_error();
  }

  common::Output& out_;
  NameWrap wrap_;
  int out_column_ = 0;
  int pairs_on_line_ = 0;
  bool last_ends_in_backslash_ = false;  // the last text written ends in "\\"
  std::exception_ptr earlier_failure_;
};

}  // namespace linkport

#endif  // LINKPORT_NETLIST_WRITER_H_
