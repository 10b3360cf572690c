#ifndef LINKDIFF_CONNECTION_STORE_H_
#define LINKDIFF_CONNECTION_STORE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "linkdiff/large_table.h"

namespace linkdiff {

// Which of the two netlists: the test file or the reference file. Its value
// (0 or 1) indexes the store's tables of each side.
enum Side : std::uint8_t { kTestSide = 0, kReferenceSide = 1 };

// The netlist that `side` is compared with.
constexpr Side other_side(Side side) { return side == kTestSide ? kReferenceSide : kTestSide; }

// A net is numbered by the logical line of its file that holds it; pins that
// only the other file has get numbers above the file's lines later on. Only
// numbers 1 to kNetLimit - 1 exist; 0 means "no net".
using NetNumber = std::uint32_t;
inline constexpr NetNumber kNetLimit = 2000;

// One (component, pin) pair, shared by both sides.
using RecordId = std::uint32_t;
inline constexpr RecordId kNoRecord = UINT32_MAX;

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
// which looks at each net number once: pairs are found through a hash index
// of their texts, and a merged net is not renumbered record by record; its
// number resolves to the kept net's (net_of). Each record holds its two texts;
// memory grows with the number of distinct pairs and the length of their
// texts.
//
// Lists are not linked through the records. Each side keeps the ids of its
// records in the order its file names them, so that a net as loaded is one
// run of that array (walked backwards: newest first), and a merged net is a
// chain of such runs. A walk thus reads ids from memory in order and can ask
// for the records a fixed distance ahead: the records of a reference net lie
// wherever the test file put them.
// Tells the processor that `address` will be read soon. On x86 an asm
// statement: GCC drops a __builtin_prefetch whose address comes from a load
// made under a condition, as that of a record named by an index slot is.
inline void prefetch(const void* address) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

class ConnectionStore {
 public:
  ConnectionStore();

  ConnectionStore(const ConnectionStore&) = delete;
  ConnectionStore& operator=(const ConnectionStore&) = delete;

  // --- Loading: side 0 first, then side 1.

  // One pair of a file: (component, pin) on the net of logical line `net`.
  // `hash` is hash_pair of the texts' hash_text (text_hash.h). Each text
  // must be followed by at least kRoom readable bytes (of any value): short
  // texts are copied and compared in whole words.
  static constexpr std::size_t kRoom = 16;
  struct Pair {
    std::string_view component;
    std::string_view pin;
    std::uint64_t hash;
    std::uint64_t net;
  };

  // Why a pair was not entered.
  enum class Refusal : std::uint8_t {
    kNone,
    kTooManyNetworks,  // its net number is kNetLimit or more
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
  // 2000 or more has no slot; its name is dropped.
  void set_net_name(Side side, std::uint64_t net, std::string_view name);

  // Sizes the pair index for inputs of about `bytes` bytes in all (both
  // files), so that loading them seldom has to grow it. The size only helps:
  // the tables are sized for kLargestSizedInput bytes at most, or not at all
  // where that much room cannot be had, and grow as the pairs come.
  void expect_input_bytes(std::uint64_t bytes);

  // Makes room for the records of a file of about `bytes` bytes on `side`,
  // by the same rule.
  void expect_side_bytes(Side side, std::uint64_t bytes);

  // Blanks, or the holes of a sparse file, may make up nearly all of an
  // input, and what its pairs need does not follow from its size: beyond
  // this many bytes the tables are not sized ahead.
  static constexpr std::uint64_t kLargestSizedInput = std::uint64_t{256} << 20;

  // Ends the load of `side`. `next_line` is the number of the logical line
  // after the last counted line end (1 + the number of counted line ends);
  // the nets that add_single_pin_net makes on this side are numbered on from
  // it, so the first gets next_line + 1.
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
  std::string_view component(RecordId record) const {
    return std::string_view(reinterpret_cast<const char*>(at(record)) + kHeader,
                            at(record)[kComponentLength]);
  }
  std::string_view pin(RecordId record) const {
    return std::string_view(reinterpret_cast<const char*>(at(record)) + kHeader +
                                at(record)[kComponentLength],
                            at(record)[kPinLength]);
  }

  // The net of `side` that holds the record now (after merges), or 0 when
  // that side does not have the pair.
  NetNumber net_of(Side side, RecordId record) {
    const NetNumber net = raw_net(side, record);
    // Most nets are kept ones: only a merged net's number needs resolving.
    return merged_into_[side][net] == net ? net : net_of_merged(side, record, net);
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
  // A record is kHeader bytes and then its two texts, at a multiple of 4
  // bytes and at least kMinUnits units of 4 bytes in one of chunks_; its id
  // is its place in those units counted over the chunks (kChunkUnits units
  // each). The header: byte 0 the component text's length, byte 1 the pin
  // text's.
  //
  // Its nets are not in the record but in record_nets_[id / kMinUnits]
  // (which no other record shares, as each takes kMinUnits units at least).
  // So a walk of a net that asks for the nets of its records on the other
  // side reads from a table half the size of the records, which the
  // processor's caches hold far longer.
  static constexpr std::size_t kComponentLength = 0;
  static constexpr std::size_t kPinLength = 1;
  static constexpr std::size_t kHeader = 2;
  static constexpr std::size_t kMinUnits = 2;
  // The nets of a record, per side (0: that side lacks the pair); one may
  // name a net since merged into another.
  struct RecordNets {
    std::uint16_t net[2];
  };

  // A slot of an index is 32 bits: those of its id_mask hold 1 + the id of a
  // record, the bits above them the same bits of the high half of the
  // record's pair hash (its tag), so that nearly every record of another
  // pair is passed over unread. The low half of the hash places the slot
  // (home_slot); an index that grows hashes the records' texts again. A
  // free slot is all zero bits, so that a new index needs no writing.
  using Slot = std::uint32_t;
  struct PairIndex {
    LargeTable<Slot> slots;  // open addressing, linear probing
    std::size_t grow_at = 0;  // it grows past this many records
    std::size_t count = 0;    // records in it
    std::uint32_t id_mask = 0;  // the bits of a slot that hold 1 + an id
  };
  // What a search of an index reads: its slots and the records they name.
  // A record's texts never change, so a view may be read from any thread
  // as long as nothing writes the slots.
  struct IndexView {
    const Slot* slots;
    std::size_t size;
    std::uint32_t id_mask;
    unsigned char* const* chunks;

    std::uint32_t tag_of(std::uint64_t hash) const {
      return static_cast<std::uint32_t>(hash >> 32) & ~id_mask;
    }
    RecordId record_of(Slot slot) const { return (slot & id_mask) - 1; }
    bool has_tag(Slot slot, std::uint32_t tag) const { return (slot & ~id_mask) == tag; }
    // The slot where a search begins for a pair hash's low 32 bits `hash`:
    // its place in the index when the hashes' range is laid over the index,
    // so that the index may have any size and keeps the slots of close
    // hashes close.
    std::size_t home_slot(std::uint32_t hash) const {
      return static_cast<std::size_t>((std::uint64_t{hash} * size) >> 32);
    }
    // The slot looked at after `slot`: the first follows the last.
    std::size_t next_slot(std::size_t slot) const { return slot + 1 == size ? 0 : slot + 1; }
    const unsigned char* at(RecordId record) const { return record_in(chunks, record); }
    // The id of the pair's record, or kNoRecord and in `*free` the free slot
    // where the search ended.
    RecordId find(const Pair& pair, std::size_t* free) const;
    void prefetch_slot(const Pair& pair) const {
      prefetch(&slots[home_slot(static_cast<std::uint32_t>(pair.hash))]);
    }
    // Asks for the record that the index holds for the pair's hash, if it
    // stands in the first two slots from its place (nearly always so), and
    // returns its id (or kNoRecord). The slots must be at hand by then. The
    // read brings in the record's header and, where the bytes that
    // is_pair reads run into the next cache line, that line too. A short
    // text is compared as a block of kRoom bytes, so those bytes may reach
    // past the record: a line read for them alone, and not asked for, held
    // up one lookup in every six to eight on the shuffled shape.
    RecordId prefetch_record(const Pair& pair) const {
      const std::size_t home = home_slot(static_cast<std::uint32_t>(pair.hash));
      const std::uint32_t tag = tag_of(pair.hash);
      Slot slot = slots[home];
      if (slot == 0) return kNoRecord;
      if (!has_tag(slot, tag)) {
        slot = slots[next_slot(home)];
        if (slot == 0 || !has_tag(slot, tag)) return kNoRecord;
      }
      const unsigned char* record = at(record_of(slot));
      prefetch(record);
      // The slot may name another pair, whose record may end its chunk: the
      // address is worked out as a number, and a prefetch never faults.
      prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(record) + kHeader +
                                             pair.component.size() +
                                             std::max(pair.pin.size(), kRoom) - 1));
      return record_of(slot);
    }
  };
  IndexView view_of(const PairIndex& index) const {
    return IndexView{index.slots.data(), index.slots.size(), index.id_mask, chunks_.data()};
  }
  // Calls look(i) for each pair in turn while look returns true, and returns
  // the number of calls that did. A pair's slot is asked for kSlotAhead pairs
  // ahead; kRecordAhead pairs ahead, the record that its slot names, so that
  // comparing the texts finds it at hand; and then ahead(id) is called with
  // that record's id (or kNoRecord). view() gives the index to look in, anew
  // for each pair, as look may change it.
  template <typename View, typename Look, typename Ahead>
  static std::size_t look_up_ahead(View view, const Pair* pairs, std::size_t count, Look look,
                                   Ahead ahead);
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

  static constexpr int kChunkBits = 14;
  static constexpr std::size_t kChunkUnits = std::size_t{1} << kChunkBits;  // 64 KiB a chunk

  // Where the record `record` stands, among the chunks `chunks`.
  static unsigned char* record_in(unsigned char* const* chunks, RecordId record) {
    return chunks[record >> kChunkBits] + 4 * (record & (kChunkUnits - 1));
  }
  const unsigned char* at(RecordId record) const { return record_in(chunks_.data(), record); }
  unsigned char* at(RecordId record) { return record_in(chunks_.data(), record); }
  const RecordNets& nets_of(RecordId record) const { return record_nets_[record / kMinUnits]; }
  RecordNets& nets_of(RecordId record) { return record_nets_[record / kMinUnits]; }
  NetNumber raw_net(Side side, RecordId record) const { return nets_of(record).net[side]; }
  void set_net(Side side, RecordId record, NetNumber net) {
    nets_of(record).net[side] = static_cast<std::uint16_t>(net);
  }

  // The id of the pair's record in `index`, which is made first if the
  // index does not hold it.
  RecordId find_or_add_record(PairIndex& index, const Pair& pair);
  // Whether the record at `record` holds the pair's texts.
  static bool is_pair(const unsigned char* record, const Pair& pair);
  RecordId add_record(const Pair& pair);
  void add_chunk();
  // Moves on to a new chunk for the next record.
  void begin_chunk();
  // Makes `index` `slots` slots large (holding what it held).
  void resize_index(PairIndex& index, std::size_t slots);
  // The first free slot from the place of the pair hash `hash` in `index`,
  // which must not hold the pair.
  std::size_t free_slot(const PairIndex& index, std::uint64_t hash) const {
    const IndexView view = view_of(index);
    std::size_t slot = view.home_slot(static_cast<std::uint32_t>(hash));
    while (index.slots[slot] != 0) slot = view.next_slot(slot);
    return slot;
  }
  // Puts the record `id` into `index`, whose search for its texts ended at
  // the free slot `slot`.
  void insert(PairIndex& index, std::size_t slot, std::uint64_t hash, RecordId id);
  // Makes room in the slots of `index` for record ids up to `id` + 1 at
  // least.
  static void widen_ids(PairIndex& index, std::uint64_t id);
  // hash_pair of the record's texts.
  std::uint64_t hash_of(RecordId record) const;
  Refusal link_pin(Side side, RecordId id, std::uint64_t net);
  void append_to_net(Side side, NetNumber net, RecordId id);
  NetNumber resolve(Side side, NetNumber net);
  // net_of for a record whose recorded net `net` has been merged.
  NetNumber net_of_merged(Side side, RecordId record, NetNumber net);

  static constexpr std::size_t kChunksPerSlab = 32;
  // Inputs of this many bytes in all hold more records than a slab.
  static constexpr std::uint64_t kLargeInput = 4 << 20;
  std::size_t single_chunks_ = kChunksPerSlab;  // chunks that come one by one
  std::vector<TableMemory> slabs_;      // the memory of chunks_
  std::vector<unsigned char*> chunks_;  // of records
  LargeVector<RecordNets> record_nets_;  // as far as the chunks reach
  std::size_t next_unit_ = 0;  // where the next record goes, in units of 4 bytes
  std::size_t chunk_end_ = 0;  // where the last chunk ends, in units
  PairIndex index_;
  std::vector<char> names_;           // the texts of net names, back to back
  std::vector<Net> nets_[2];          // kNetLimit slots a side; slot 0 unused
  LargeVector<RecordId> order_[2];    // per side, ids in the order entered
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
    if (at_ - stop_ > kAhead) prefetch(&store_->nets_of(at_[-kAhead]));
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
