#ifndef LINKDIFF_CONNECTION_STORE_H_
#define LINKDIFF_CONNECTION_STORE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/large_table.h"
#include "linkdiff/pair_index.h"
#include "linkdiff/prefetch.h"

namespace linkdiff {

// Which of the two netlists: the test file or the reference file. Its value
// (0 or 1) indexes the store's tables of each side.
enum Side : std::uint8_t { kTestSide = 0, kReferenceSide = 1 };

// The netlist that `side` is compared with.
constexpr Side other_side(Side side) { return side == kTestSide ? kReferenceSide : kTestSide; }

// A net is numbered by the logical line of its file that holds it; pins that
// only the other file has get numbers above the file's lines later on. 0
// means "no net". A store takes the numbers 1 to limit - 1, for the limit it
// is made with: kNetLimit, the native format's, or kNoNetLimit (option -l),
// where the number type ends.
using NetNumber = std::uint32_t;
inline constexpr NetNumber kNetLimit = 2000;
inline constexpr NetNumber kNoNetLimit = UINT32_MAX;

// Everything the comparer knows about the two netlists, used by the loader
// thread alone (see the threads block at the top of read_ahead.h): one record per
// distinct (component, pin) pair that either file mentions, and per side the
// table of nets, each a list of records with an optional name.
//
// A record sits at the same time in one net list of each side whose file
// mentions the pair; on a side whose file lacks it, its net is 0 and it is
// in no list of that side. Pairs are the same when their component texts and
// their pin texts are the same byte for byte. A net's list runs newest first:
// the reverse of the order in which its pairs stand in the file, followed
// (after merges) by the lists of the nets merged into it, in the order of the
// merges.
//
// Every operation costs constant time (amortised), except side_is_empty,
// which looks at each net number once, and end_load, which looks at each net
// and each pin of the other side once: pairs are found through a hash index
// of their texts (pair_index.h), and a merged net is not renumbered record
// by record; its number resolves to the kept net's (net_of). A side's table
// of nets has a slot for every number up to the highest in use, about 36
// bytes each, whether or not its line holds pairs. Each record holds its
// two texts; memory grows with the number of distinct pairs and the length
// of their texts.
//
// Lists are not linked through the records. Each side keeps the ids of its
// records in the order its file names them, so that a net as loaded is one
// run of that array (walked backwards: newest first), and a merged net is a
// chain of such runs. A walk thus reads ids from memory in order and can ask
// for the records a fixed distance ahead: the records of a reference net lie
// wherever the test file put them.
class ConnectionStore {
 public:
  // Takes net numbers below `net_limit`: kNetLimit, or kNoNetLimit.
  explicit ConnectionStore(NetNumber net_limit = kNetLimit);

  ConnectionStore(const ConnectionStore&) = delete;
  ConnectionStore& operator=(const ConnectionStore&) = delete;

  // --- Loading: side 0 first, then side 1.

  // One pair of a file (pair_index.h), with kRoom readable bytes behind
  // each text: short texts are copied and compared in whole words.
  using Pair = linkdiff::Pair;
  static constexpr std::size_t kRoom = PairRecords::kRoom;

  // Why a pair was not entered.
  enum class Refusal : std::uint8_t {
    kNone,
    kTooManyNetworks,  // its net number is the store's limit or more
    kDuplicate,        // this side holds the pair already (in any net)
  };

  // Adds the pair at the head of its net of `side`, or refuses it and leaves
  // every net as it was. The net number is checked first. A pair that the other
  // side holds already is the same record.
  [[nodiscard]] Refusal enter_pin(Side side, const Pair& pair) {
    return enter_pins(side, &pair, 1).refusal;
  }

  // The outcome of enter_pins: kNone, or the refusal of pairs[pair].
  struct Entered {
    Refusal refusal = Refusal::kNone;
    std::size_t pair = 0;
  };

  // enter_pin for each of `count` pairs in order, up to the first that is
  // refused: the pairs before it are entered, it and those after it are not.
  // The lookups of the pairs overlap their waits for memory.
  [[nodiscard]] Entered enter_pins(Side side, const Pair* pairs, std::size_t count);

  // Names net `net` of `side`, replacing an earlier name. A net number of
  // the store's limit or more has no slot; its name is dropped.
  void set_net_name(Side side, std::uint64_t net, std::string_view name);

  // Sizes the pair index for inputs of about `bytes` bytes in all (both
  // files), so that loading them seldom has to grow it. The size only helps:
  // the tables are sized for kLargestSizedInput bytes at most, or not at all
  // where that much room cannot be had, and grow as the pairs come.
  void expect_input_bytes(std::uint64_t bytes);

  // Makes room for the records of a file of about `bytes` bytes on `side`,
  // by the same rule.
  void expect_side_bytes(Side side, std::uint64_t bytes);

  // The fewest bytes a line of a net takes, as expect_side_bytes reckons
  // it: a pair, the blanks between, a name and the line end; a file of
  // shorter lines grows its table of nets as it goes.
  static constexpr std::uint64_t kBytesPerNet = 16;

  // Blanks, or the holes of a sparse file, may make up nearly all of an
  // input, and what its pairs need does not follow from its size: beyond
  // this many bytes the tables are not sized ahead.
  static constexpr std::uint64_t kLargestSizedInput = std::uint64_t{256} << 20;

  // Ends the load of `side`. `next_line` is the number of the logical line
  // after the last counted line end (1 + the number of counted line ends);
  // the nets that add_single_pin_net makes on this side are numbered on from
  // it, so the first gets next_line + 1. Until the load of the second side
  // has ended, the first side's one_sided_count does not yet know the pins
  // that the second has too.
  void end_load(Side side, std::uint64_t next_line);

  // --- Reading.

  class Walk;
  // The records of net `net` of `side`, newest first (see above).
  Walk walk(Side side, NetNumber net) const;

  bool is_empty(Side side, NetNumber net) const { return nets_[side][net].count == 0; }
  std::uint32_t pin_count(Side side, NetNumber net) const { return nets_[side][net].count; }
  // How many pins of the net the other side lacks: those that the other file
  // does not mention and that add_single_pin_net has not yet given a net.
  std::uint32_t one_sided_count(Side side, NetNumber net) const {
    return nets_[side][net].count - nets_[side][net].shared;
  }
  bool has_name(Side side, NetNumber net) const { return nets_[side][net].has_name; }
  std::string_view net_name(Side side, NetNumber net) const {
    const Net& n = nets_[side][net];
    return std::string_view(names_.data() + n.name_start, n.name_length);
  }
  // The key under which the pairs' hashes are worked out: the run's
  // (pair_hash.h).
  const common::HashKey& hash_key() const { return records_.key(); }
  std::string_view component(RecordId record) const { return records_.component(record); }
  std::string_view pin(RecordId record) const { return records_.pin(record); }

  // The net of `side` that holds the record now (after merges), or 0 when
  // that side does not have the pair.
  NetNumber net_of(Side side, RecordId record) {
    const NetNumber net = raw_net(side, record);
    // Most nets are kept ones: only a merged net's number needs resolving.
    return merged_into_[side][net] == net ? net : net_of_merged(side, record, net);
  }

  // One past the highest net number that `side` may hold now: the passes
  // sweep the numbers 1 to net_end - 1. It grows as loading and
  // add_single_pin_net use higher numbers.
  NetNumber net_end(Side side) const { return static_cast<NetNumber>(nets_[side].size()); }

  // Asks for what reading the other side's net of the head record of net
  // `net` of `side` will need (its entry in that side's table of nets),
  // before the sweep gets there.
  void prefetch_partner(Side side, NetNumber net) const {
    const Net& n = nets_[side][net];
    if (n.count == 0) return;
    const RecordId head = order_[side][runs_[side][n.first_run].end - 1];
    const Side other = other_side(side);
    const NetNumber partner = raw_net(other, head);
    prefetch(&nets_[other][partner]);
    prefetch(&merged_into_[other][partner]);
  }

  // True when no net of `side` holds a record.
  bool side_is_empty(Side side) const;

  // --- Taking apart.

  // Releases the records of a net: the net becomes empty. Its name stays.
  // Each of its records must already be, or be about to be, released from
  // its net on the other side too (or be on no net there).
  void release_net(Side side, NetNumber net);

  void clear_net_name(Side side, NetNumber net) { nets_[side][net].has_name = false; }

  // Gives `record`, which `side` lacks, a new net of its own on `side`, with
  // the next free number and no name. Returns false, changing nothing, when
  // the numbers of that side are used up. Not while `side` is walked.
  bool add_single_pin_net(Side side, RecordId record);

  // Appends the list of net `absorbed` of `side` to the list of net `kept`
  // (which is not empty); from now on the records of `absorbed` are on
  // `kept`, and `absorbed` is empty and has no name. `kept` keeps its name.
  void merge_nets(Side side, NetNumber kept, NetNumber absorbed);

 private:
  NetNumber raw_net(Side side, RecordId record) const { return records_.nets(record).net[side]; }
  void set_net(Side side, RecordId record, NetNumber net) {
    records_.nets(record).net[side] = net;
  }
  Refusal link_pin(Side side, RecordId id, std::uint64_t net);
  // Makes the table of nets of `side` reach net `net`, which is below the
  // limit.
  void reach_net(Side side, std::uint64_t net) {
    if (net >= nets_[side].size()) grow_nets(side, net);
  }
  void grow_nets(Side side, std::uint64_t net);
  void append_to_net(Side side, NetNumber net, RecordId id);
  NetNumber resolve(Side side, NetNumber net);
  // net_of for a record whose recorded net `net` has been merged.
  NetNumber net_of_merged(Side side, RecordId record, NetNumber net);

  static constexpr std::uint32_t kNoRun = UINT32_MAX;
  // A run of a side's ids, order_[side][begin, end), walked from its end.
  struct Run {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t next;  // the next run of the same net, or kNoRun
  };
  struct Net {
    std::uint32_t first_run = kNoRun;
    std::uint32_t last_run = kNoRun;
    std::uint32_t count = 0;
    std::uint32_t shared = 0;  // pins of the net that the other side has too
    bool has_name = false;
    std::uint8_t name_length = 0;
    std::size_t name_start = 0;  // in names_
  };

  PairRecords records_;
  PairIndex index_;
  std::vector<char> names_;           // the texts of net names, back to back
  NetNumber net_limit_;
  std::vector<Net> nets_[2];          // per side up to net_end; slot 0 unused
  common::LargeVector<RecordId> order_[2];  // per side, ids in the order entered
  std::vector<Run> runs_[2];
  std::vector<NetNumber> merged_into_[2];  // per net number; itself while kept
  // Per side: the logical line after the file's last counted line end, then
  // the number of the last net that add_single_pin_net made.
  std::uint64_t current_net_[2] = {0, 0};
};

// A walk of the records of one net, newest first. The store must not change
// the walked side's lists meanwhile; the other side's it may.
class ConnectionStore::Walk {
 public:
  // The next record, or kNoRecord after the last.
  RecordId next() {
    while (at_ == stop_) {
      if (run_ == kNoRun) return kNoRecord;
      const Run& run = store_->runs_[side_][run_];
      const RecordId* ids = store_->order_[side_].data();
      at_ = ids + run.end;
      stop_ = ids + run.begin;
      run_ = run.next;
    }
    --at_;
    // The records lie anywhere: ask for the nets of one a fixed distance
    // ahead.
    if (at_ - stop_ > kAhead) prefetch(&store_->records_.nets(at_[-kAhead]));
    return *at_;
  }

 private:
  friend class ConnectionStore;
  static constexpr std::ptrdiff_t kAhead = 32;

  Walk(const ConnectionStore* store, Side side, std::uint32_t first_run)
      : store_(store), side_(side), run_(first_run) {}

  const ConnectionStore* store_;
  Side side_;
  std::uint32_t run_;
  const RecordId* at_ = nullptr;
  const RecordId* stop_ = nullptr;
};

inline ConnectionStore::Walk ConnectionStore::walk(Side side, NetNumber net) const {
  return Walk(this, side, nets_[side][net].first_run);
}

}  // namespace linkdiff

#endif  // LINKDIFF_CONNECTION_STORE_H_
