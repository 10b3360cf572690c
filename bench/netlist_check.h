#ifndef BENCH_NETLIST_CHECK_H_
#define BENCH_NETLIST_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace common {
class ByteSource;
}  // namespace common

namespace bench {

// What a native netlist file holds, as the checker counts it.
struct FileStats {
  std::uint64_t line_ends = 0;        // counted line ends (continuations not counted)
  std::uint64_t nets = 0;             // logical lines that hold pairs
  std::uint64_t pairs = 0;
  std::uint64_t components = 0;       // distinct components
  std::uint64_t largest_net = 0;      // pairs on the longest logical line
  std::uint64_t largest_component = 0;  // pins of the component with the most
  std::uint64_t longest_token = 0;
  std::uint64_t longest_physical_line = 0;
};

// What comparing a test file with a reference file must give, worked out
// independently of the comparer: from the pins alone, without its lists.
struct PairStats {
  FileStats test;
  FileStats ref;
  std::uint64_t equal_nets = 0;       // pairs of nets with the same pins
  // Entries in each section of the difference report.
  std::uint64_t missing = 0;
  std::uint64_t extra = 0;
  std::uint64_t opens = 0;
  std::uint64_t shorts = 0;
  // Single-pin nets that the comparison adds on each side.
  std::uint64_t new_test_nets = 0;
  std::uint64_t new_ref_nets = 0;
  // The most nets of one file that one net of the other touches.
  std::uint64_t most_test_nets_on_a_ref_net = 0;
  std::uint64_t most_ref_nets_on_a_test_net = 0;
  // In the opens pass, a comparer that renumbers an absorbed net record by
  // record, and one that walks the kept net to its end for every merge,
  // touch this many records in all.
  std::uint64_t renumbered_records = 0;
  std::uint64_t kept_records_walked = 0;
};

// Checks that the given native netlist text keeps within the format's
// limits (each pair once, pairs only on logical lines 1 to 1999, tokens of
// at most 129 characters) and holds only the bytes a generator writes
// (printable characters, blanks, tabs, line ends, continuations); throws
// common::Failure naming `label` otherwise. With no_net_limit (the
// comparer's -l) pairs may stand on any line and the single-pin nets need
// no room.
class NetlistChecker {
 public:
  explicit NetlistChecker(bool no_net_limit = false) : no_net_limit_(no_net_limit) {}

  // Loads `text` as the test file (side 0) or the reference file (side 1).
  void load(int side, std::string_view text, const std::string& label);
  // Loads the file `path`.
  void load_file(int side, const std::string& path);

  const FileStats& stats(int side) const { return sides_[side].stats; }

  // Works out the comparison of the two loaded files. Throws common::Failure
  // when the comparer's single-pin nets would not fit in its net table.
  PairStats compare() const;

 private:
  void load_source(int side, common::ByteSource& source, const std::string& label);

  struct Side {
    FileStats stats;
    std::vector<std::vector<std::uint32_t>> nets;  // pair ids per logical line, from line 1
  };

  // The logical line of pair `id` on `side`, 0 when the file lacks it.
  std::uint32_t net_of(int side, std::uint32_t id) const {
    return id < net_of_[side].size() ? net_of_[side][id] : 0;
  }

  bool no_net_limit_;
  Side sides_[2];
  std::unordered_map<std::string, std::uint32_t> pair_ids_;  // "component pin"
  std::vector<std::uint32_t> net_of_[2];
};

}  // namespace bench

#endif  // BENCH_NETLIST_CHECK_H_
