#ifndef LINKDIFF_NETLIST_READER_H_
#define LINKDIFF_NETLIST_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "linkdiff/connection_store.h"

namespace linkdiff {

// How the reader treats the texts of both files.
struct ReaderSettings {
  // False: every letter a to z is read as A to Z (option -c).
  bool keep_case = true;
  // True: net names that contain '$' are recorded too (option -n); otherwise
  // such a net stays without a name.
  bool all_net_names = false;
};

// One netlist file to read.
struct NetlistInput {
  // The name as given on the command line ("-" for standard input): the
  // report's header and the messages about this file show it.
  std::string_view name;
  // The file's bytes, or nullptr when the file could not be opened; that is
  // reported when the file's turn to be read comes.
  common::ByteSource* bytes;
};

// load_netlist reads the tokens of a file this many at a time.
constexpr std::size_t kLoadBatch = 1024;

// The size of the buffer to read a file for load_netlist through. A large
// file is read and cut up on a thread whose work then stays within a
// processor's second-level cache (half a megabyte and more on processors of
// this decade); a larger buffer was slower (bench/README.md).
constexpr std::size_t kInputBufferSize = 256 << 10;

// Reads one whole netlist into `store` as `side`. Each logical line is the
// net of its number. Its tokens pair up from the left as (component, pin); a
// token left over at the end of the line names the net (unless it holds '$'
// and all_net_names is false). A name on a line at or past the store's
// limit on nets (2000, or without a limit where the net numbers end; see
// connection_store.h) is dropped.
//
// The reader knows the file's name and its lines, so it writes every message
// about the file. It throws common::Failure, at the first fault in the file,
// with
//   "FILE: cannot open file"            when input.bytes is nullptr;
//   "FILE: too many networks"           for a pair on a line at or past the
//                                       store's limit (2000 unless -l);
//   "FILE: COMPONENT PIN duplicate at line N"
//                                       for a pair that the file already
//                                       holds (N the line of the second);
//   "FILE: syntax error at line N"      when a token is too long or reading
//                                       the input failed (N the logical line
//                                       where the reader stopped).
// May throw std::bad_alloc. A large file is read and cut into tokens on a
// second thread, ahead of the store (the threads block at the top of
// read_ahead.h); the store's contents, the message and which fault is
// reported are the same either way.
void load_netlist(const NetlistInput& input, Side side, const ReaderSettings& settings,
                  ConnectionStore& store);

}  // namespace linkdiff

#endif  // LINKDIFF_NETLIST_READER_H_
