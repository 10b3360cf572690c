#include "linkport/tedax_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
#include "linkport/text_fields.h"
#include "linkport/threaded_assembly.h"

namespace linkport {

namespace {

// A conn line has four fields; one more tells a line that has too many.
constexpr int kMaxFields = 5;

// The fields of one line, at most kMaxFields of them; `count` is how many were
// found, so a line with more fields than that counts kMaxFields. Fields with
// escapes are unescaped into `unescaped`, which must not change while the
// fields are used.
struct Fields {
  std::string_view text[kMaxFields];
  int count = 0;
};

char unescape(char c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    default: return c;
  }
}

// Cuts `line` into fields; `line` has no leading blanks and is not empty.
void split_line(std::string_view line, std::string& unescaped, Fields& fields) {
  fields.count = 0;
  if (std::memchr(line.data(), '\\', line.size()) == nullptr) {
    FieldCursor cursor(line);
    std::string_view field;
    while (fields.count < kMaxFields && cursor.next(field)) fields.text[fields.count++] = field;
    return;
  }
  // Sized once, so that the fields' views stay valid while it is filled.
  unescaped.assign(line.size(), '\0');
  std::size_t out = 0;
  std::size_t at = 0;
  while (fields.count < kMaxFields) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at == line.size()) return;
    const std::size_t start = out;
    while (at < line.size() && !is_blank(line[at])) {
      char c = line[at++];
      // A backslash at the very end of the line has nothing to escape and
      // stays as it is.
      if (c == '\\' && at < line.size()) c = unescape(line[at++]);
      unescaped[out++] = c;
    }
    fields.text[fields.count++] = std::string_view(unescaped).substr(start, out - start);
  }
}

std::string_view without_indentation(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  return line.substr(at);
}

// Where the lines stand: outside the blocks, in a netlist block, or in
// another block, whose type the state's word keeps.
enum Place : std::uint64_t { kOutside, kNetlist, kOtherBlock };

// Reads the lines of `in`, the first of which is line `input_line` + 1, into
// `nets`, from `state` on; `input_line` ends as the number of the last.
template <typename Nets>
void read_lines(common::ByteSource& in, std::uint64_t& input_line, Nets& nets,
                threaded::ReadState& state) {
  std::string spare;
  std::string unescaped;
  std::string_view line;
  Fields fields;
  while (read_text_line_view(in, spare, line)) {
    ++input_line;
    line = without_indentation(line);
    if (line.empty() || line[0] == '#') continue;
    // Outside a netlist block only begin and end lines count.
    if (state.place != kNetlist && line[0] != 'b' && line[0] != 'e') continue;
    split_line(line, unescaped, fields);
    const std::string_view command = fields.text[0];
    if (state.place == kNetlist) {
      if (command == "conn") {
        if (fields.count != 4) syntax_error(input_line);
        nets.add_pin(fields.text[1], fields.text[2], fields.text[3], input_line);
      } else if (command == "end" && fields.count >= 2 && fields.text[1] == "netlist") {
        state.place = kOutside;
      } else if (command == "begin") {
        syntax_error(input_line);
      }
    } else if (command == "begin" && fields.count >= 2) {
      if (fields.text[1] == "netlist" && fields.count >= 3 && fields.text[2] == "v1") {
        state.place = kNetlist;
        state.word.clear();
      } else {
        state.place = kOtherBlock;
        state.word.assign(fields.text[1]);
      }
    } else if (state.place == kOtherBlock && command == "end" && fields.count >= 2 &&
               fields.text[1] == state.word) {
      state.place = kOutside;
      state.word.clear();
    }
  }
}

// The end of the input, which must not come within a netlist block.
void read_end(std::uint64_t input_line, const threaded::ReadState& state) {
  if (state.place == kNetlist) syntax_error(input_line);
}

// Chunks mostly begin within a netlist block.
class TedaxChunks final : public threaded::ChunkReader {
 public:
  threaded::ReadState assumed(std::string_view) const override { return {kNetlist, {}}; }
  void read(common::ByteSource& in, std::uint64_t lines_before, threaded::ChunkNets& nets,
            threaded::ReadState& state, bool last) const override {
    std::uint64_t input_line = lines_before;
    read_lines(in, input_line, nets, state);
    if (last) read_end(input_line, state);
  }
};

}  // namespace

void read_tedax(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  if (read_scattered_nets_in_chunks(in, TedaxChunks(), writer, warnings)) return;
  ScatteredNets nets(writer, warnings, in.size_hint());
  threaded::ReadState state;
  std::uint64_t input_line = 0;
  read_lines(in, input_line, nets, state);
  read_end(input_line, state);
  nets.write_nets();
}

}  // namespace linkport
