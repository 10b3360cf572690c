#ifndef LINKPORT_DEFAULTS_FILE_H_
#define LINKPORT_DEFAULTS_FILE_H_

#include <string>

#include "common/byte_source.h"

namespace linkport {

// The settings that the maker-wide defaults file can give the converter.
struct Defaults {
  // The default input format; only its first character counts: 'f'
  // FutureNet, 'h' DuNMAR, anything else Schema.
  std::string net_format = "s";
  // Whether the last assignment of net_format had the parenthesised form.
  bool net_format_parenthesised = false;
};

// The name of the defaults file: the value of VORLEKDEF when that variable is
// set (empty included: then no file can be opened and the built-in name is not
// tried), else "vorlek.def" in the current directory.
std::string defaults_file_name();

// Reads the defaults file `in` into `defaults`. The file is DOS text, read a
// whole line at a time; each line is cut into at most 20 fields at white
// space, quotes keeping blanks in a field (split_fields). A field that holds
// "=" is an assignment KEY=VALUE (the value runs to the end of the field,
// further "=" included); in the form (KEY=VALUE) the key starts after the "("
// and a ")" at the very end of the value is dropped, the ")" being optional.
// An assignment with an empty value (before any ")" is dropped) changes
// nothing. Keys are compared exactly; unknown keys and every other field are
// passed over without a word. The last assignment of a key wins.
//
// A file that cannot be read to its end counts as no defaults file: then
// `defaults` is left as it was, whatever lines came before the failure.
// Allocation failures come back as std::bad_alloc.
void read_defaults(common::ByteSource& in, Defaults& defaults);

// Reads the defaults file named by defaults_file_name(), if it can be
// opened; a missing or unreadable file, or a directory, leaves `defaults` as
// it is.
void read_defaults_file(Defaults& defaults);

}  // namespace linkport

#endif  // LINKPORT_DEFAULTS_FILE_H_
