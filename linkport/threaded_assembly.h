#ifndef LINKPORT_THREADED_ASSEMBLY_H_
#define LINKPORT_THREADED_ASSEMBLY_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/text_hash.h"
#include "linkport/net_assembly.h"
#include "linkport/netlist_writer.h"
#include "linkport/pin_table.h"
#include "linkport/text_fields.h"

// Threads in the converter
// ========================
//
// This block is the one description of the converter's threads. A
// conversion of a large input whose pins are assembled by BlockNets or
// ScatteredNets (net_assembly.h) may hand that assembly to a crew; every
// other conversion runs on the caller's thread alone. A crew has:
//
// - The reader, the caller's thread. It runs the format's reader, checks
//   every text, makes each pin's key and writes the pins, each into the
//   share of one placer (Crew::share_of_key(), a keyed hash of its texts),
//   and the nets' beginnings, names, ends and discards into batches, in
//   file order. It alone touches the input, the reader's state and the
//   batch it fills. It never writes to the output or the warnings while the
//   crew runs.
//
//   A format whose lines can be read from any line on (a ChunkReader) is
//   read in chunks instead: the reader's thread cuts the input into chunks
//   of whole lines, each into a batch of its own, and chunk readers, up to
//   kMaxChunkReaders of them, each take the next chunk and read it as the
//   reader would, into its batch, from the state that the format says
//   chunks mostly begin in. The reader's thread then takes the batches in
//   order; where a chunk began in another state than the one that the
//   chunk before it left, it reads that chunk again itself, from the right
//   state. Only then is the batch published. A chunk reader touches only
//   the batch it took, from when the reader's thread hands it over until it
//   says it has read it.
//
// - The placers, up to kMaxPlacers of them (placers_for()). Placer i owns
//   the pins of share i: its PinTable and its bookkeeping are its alone.
//   For each pin of its share in a batch, in file order, it decides whether
//   the pin is kept on its net, is a repeat that says nothing, or stands on
//   an earlier net (a warning), and writes that into the batch's decisions
//   of its share, which nobody else writes.
//
// - The assembler. It takes the batches in order once every placer is done
//   with them, and does what the decisions say, as the one-thread assembly
//   would: it writes the warnings and the nets (for scattered nets it only
//   links them, and the reader writes them once the crew has ended). The
//   writer, the output and the warnings are its alone while the crew runs.
//
// Once a crew for scattered nets has ended, their nets are laid out in
// pieces of consecutive nets, on as many threads as it had placers, each
// piece through a writer of its own into memory, and the reader's thread
// writes the pieces in order (ThreadedScatteredNets::write_nets()). Those
// threads only read the placers' tables and the kept nets, which nothing
// changes then.
//
// Hand-offs, all through Crew::mutex_: batch n lies in slot n % kSlots. The
// reader fills a slot and counts it published; each placer counts it placed
// by itself; the assembler counts it assembled, and the slot goes back to
// the reader. The counts, read and written under the mutex, pass a batch's
// bytes from one thread to the next; nothing in a batch is atomic. Placers
// read a batch together but each writes its own part of it. Waiting
// placers are woken for every few batches and before the reader waits for
// a free slot; a batch's last placer wakes the assembler.
//
// A failure on a crew thread (the output failed, memory ran out) is kept,
// the earliest batch's first, and stops the crew; the reader throws it at
// its next hand-over. When the reader ends, normally or by an exception, the
// crew finishes the batches published so far and every thread is joined
// (the destructors), so the warnings of every pin read before a syntax error
// come out as they would on one thread; a failure met then is left in the
// writer (NetlistWriter::earlier_failure()), for the converter to throw in
// place of what stopped the reader, as it came first in the file.
//
// The tsan preset builds with LINKPORT_THREADED_SIZE=1, so that the unit
// tests and the case files assemble every input on a crew of two placers,
// and read the formats that can be read in chunks in chunks of a few lines
// on two chunk readers.

namespace linkport {

// The number of placers for an input of `input_bytes` bytes known ahead (0:
// not known), or 0 where one thread does better: a small input, or a
// machine with too few processors for the crew.
std::size_t placers_for(std::uint64_t input_bytes);
// The number of chunk readers beside them, or 0 where the reader's thread
// does better alone.
std::size_t chunk_readers_for(std::uint64_t input_bytes);

// For tests: while one lives, inputs of at least `bytes` bytes (known ahead
// or not) are assembled by `placers` placers, whatever the machine, and
// smaller ones on one thread; with `placers` 0 every input is. Formats that
// can be read in chunks are read by `chunk_readers` chunk readers (none: on
// the reader's thread), in chunks of about `chunk_bytes` bytes, and
// scattered nets are written in pieces of `chunk_bytes` pins. The rule
// before it holds again when it goes.
class ThreadedAssemblyForTest {
 public:
  ThreadedAssemblyForTest(std::uint64_t bytes, std::size_t placers,
                          std::size_t chunk_readers = 0, std::size_t chunk_bytes = 1);
  ~ThreadedAssemblyForTest();
  ThreadedAssemblyForTest(const ThreadedAssemblyForTest&) = delete;
  ThreadedAssemblyForTest& operator=(const ThreadedAssemblyForTest&) = delete;

  struct Rule {
    bool forced;
    std::uint64_t bytes;
    std::size_t placers;
    std::size_t chunk_readers;
    std::size_t chunk_bytes;
  };

 private:
  Rule before_;
};

namespace threaded {

inline constexpr std::size_t kMaxPlacers = 8;
inline constexpr std::size_t kMaxChunkReaders = 8;
// A batch is full at this many pins, or this many other steps.
inline constexpr std::size_t kBatchPins = 16384;
inline constexpr std::size_t kBatchEvents = kBatchPins;

// Texts kept one after the other, with readable bytes past the last, so
// that keys can be hashed in whole words (common::hash_padded).
class Text {
 public:
  static constexpr std::size_t kSlack = 16;

  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  std::string_view view(std::uint32_t at, std::size_t size) const {
    return std::string_view(data() + at, size);
  }
  // Appends `text`; where it begins.
  std::uint32_t append(std::string_view text) {
    const std::uint32_t at = static_cast<std::uint32_t>(size_);
    if (!text.empty()) std::memcpy(make_room(text.size()), text.data(), text.size());
    return at;
  }
  // Appends "COMPONENT PIN"; where it begins.
  std::uint32_t append_key(std::string_view component, std::string_view pin) {
    const std::uint32_t at = static_cast<std::uint32_t>(size_);
    char* bytes = make_room(component.size() + 1 + pin.size());
    std::memcpy(bytes, component.data(), component.size());
    bytes[component.size()] = ' ';
    std::memcpy(bytes + component.size() + 1, pin.data(), pin.size());
    return at;
  }

 private:
  char* make_room(std::size_t more) {
    if (capacity_ - size_ < more) grow(more);
    char* end = bytes_.get() + size_;
    size_ += more;
    return end;
  }
  void grow(std::size_t more);

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // without the slack
};

// A pin as the reader checked it; its key's bytes are in the batch's text.
struct Pin {
  std::uint32_t key_at;
  std::uint32_t line;  // past the batch's first_line
  // Block: the net's serial. Scattered: where the net's name is in the text.
  std::uint32_t net;
  std::uint8_t key_size;
  std::uint8_t component_size;
  std::uint8_t name_size;  // scattered: the net's name's size

  std::string_view key(const Text& text) const { return text.view(key_at, key_size); }
  std::string_view name(const Text& text) const { return text.view(net, name_size); }
};

// What a placer decided for a pin of its share.
struct Decision {
  enum Kind : std::uint32_t { kKept = 0, kSilent = 1, kOnEarlierNet = 2 };
  std::uint32_t kind;
  // Block, kOnEarlierNet: the serial of the net the pin is kept on.
  // Scattered, kKept: the pin's record in its placer's table.
  std::uint32_t value;
  // Scattered, kOnEarlierNet: the name of the net the pin is kept on, which
  // stays where it is while the crew runs.
  const std::string* first_name;
};

// What the lines before a chunk left open for the reading of its lines, as
// its format keeps it.
struct ReadState {
  std::uint64_t place = 0;
  std::string word;

  bool operator==(const ReadState& other) const {
    return place == other.place && word == other.word;
  }
  bool operator!=(const ReadState& other) const { return !(*this == other); }
};

// A step of the file other than a pin (block nets).
struct Event {
  enum Kind : std::uint8_t { kBegin, kName, kEnd, kDiscard };
  std::uint32_t pins_before;  // the batch's pins that come before it
  std::uint32_t at;           // kName: where the name is in the text
  Kind kind;
  std::uint8_t size;  // kName: the name's size
};

// A stretch of the file: its pins in order (`shares`: whose each one is),
// each share's pins in the order of the file with what its placer decided
// for them, and the other steps.
struct Batch {
  Text text;
  std::uint64_t first_line = 0;
  // Block: the nets begun before the batch, which its pins' and discards'
  // serials count on from (0 where the reader's thread numbers them).
  std::uint32_t first_serial = 0;
  std::vector<std::uint8_t> shares;
  std::vector<Pin> pins[kMaxPlacers];
  std::vector<Decision> decisions[kMaxPlacers];
  std::vector<Event> events;
  std::vector<std::uint32_t> discards;  // block: the serials of discarded nets
  std::uint32_t last_name_at = 0;       // scattered: the last name written
  std::uint8_t last_name_size = 0;
  bool has_name = false;
  bool has_line = false;  // first_line is set

  // Read in chunks: the chunk's bytes as stored, from the start of a line,
  // whether the input ends with it, the state it was read from and the one
  // it left, the nets it began, and the failure that ended its reading. A
  // chunk reader reads it with first_line 0; the reader's thread sets the
  // lines before it when it publishes the batch.
  std::string input;
  std::uint64_t lines = 0;  // the line feeds in it
  bool last = false;
  ReadState start;
  ReadState end;
  std::uint32_t serials = 0;
  std::exception_ptr failure;

  // Empties the batch of what was read; its input and where that lies stay.
  void clear();
  bool full() const { return shares.size() >= kBatchPins || events.size() >= kBatchEvents; }
  bool empty() const { return shares.empty() && events.empty(); }
  // In `offset`, how far `line` lies past the batch's first line (which the
  // first call sets); false where it lies too far (publish the batch, and
  // try again).
  bool fits_line(std::uint64_t line, std::uint32_t& offset) {
    if (!has_line) {
      first_line = line;
      has_line = true;
    }
    if (line < first_line || line - first_line > UINT32_MAX) return false;
    offset = static_cast<std::uint32_t>(line - first_line);
    return true;
  }
  std::uint64_t line_of(const Pin& pin) const { return first_line + pin.line; }
};

class Crew;

// The nets that a chunk reader reads from one chunk, into its batch, as the
// format's reader gives them to BlockNets or ScatteredNets, and with the
// same checks. (No format that is read in chunks discards a net.)
class ChunkNets {
 public:
  ChunkNets(Batch& batch, const Crew& crew) : batch_(batch), crew_(crew) {}

  void begin_net();
  void name_net(std::string_view raw, std::uint64_t line);
  void add_pin(std::string_view component, std::string_view pin, std::uint64_t line);
  void end_net();

  void add_pin(std::string_view net, std::string_view component, std::string_view pin,
               std::uint64_t line);

 private:
  Batch& batch_;
  const Crew& crew_;
  std::string component_scratch_, pin_scratch_, name_scratch_;
};

// A format that can be read from the start of any line, given what the
// lines before left open (a ReadState).
class ChunkReader {
 public:
  // The state at the input's start.
  virtual ReadState first() const { return {}; }
  // The state in which a chunk most likely begins, from the chunk `before`
  // it (which ends in a line feed): the state it is read from before that
  // chunk has been read.
  virtual ReadState assumed(std::string_view before) const = 0;
  // Whether the format reads nothing after lines that end in `state`.
  virtual bool ends(const ReadState&) const { return false; }
  // Reads the lines of `in`, the first of which is line `lines_before` + 1
  // of the input, into `nets`, from `state` on, leaving in `state` where
  // they end; `last`: the input ends with them.
  virtual void read(common::ByteSource& in, std::uint64_t lines_before, ChunkNets& nets,
                    ReadState& state, bool last) const = 0;

 protected:
  ~ChunkReader() = default;
};

// The last line of `bytes` (which end in a line feed), without its line end
// and outer blanks, or with `skip_empty` the last one that is not then
// empty among the last few; empty where there is none. For assumed().
std::string_view last_line(std::string_view bytes, bool skip_empty);

// What the crew's threads do with a batch.
class Work {
 public:
  virtual void place(std::size_t placer, Batch& batch) = 0;
  virtual void assemble(Batch& batch) = 0;

 protected:
  ~Work() = default;
};

// The threads, the ring of batches and the hand-overs between them.
class Crew {
 public:
  static constexpr std::size_t kSlots = 64;

  // Starts `placers` placers and the assembler, doing `work`, and
  // `chunk_readers` chunk readers for `chunks`. Throws std::system_error
  // where a thread cannot be started.
  Crew(Work& work, std::size_t placers, const ChunkReader* chunks = nullptr,
       std::size_t chunk_readers = 0);
  // Finishes and joins, leaving a failure in `writer` (see above).
  void end(NetlistWriter& writer) noexcept;
  ~Crew();

  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  std::size_t placers() const { return placers_; }
  const common::HashKey& key() const { return key_; }
  // The share of a pin's key, from its parts as the reader has them (the
  // key just written is not read back: it is still on its way to the cache).
  std::size_t share_of_key(std::string_view component, std::string_view pin) const;

  // The reader's calls.
  //
  // The batch the reader fills.
  Batch& filling() { return slots_[published_ % kSlots]; }
  // Where a pin at `line` stands from the filling batch's first line,
  // handing the batch on first where it is too far.
  std::uint32_t line_offset(std::uint64_t line) {
    std::uint32_t offset = 0;
    if (!filling().fits_line(line, offset)) {
      publish();
      filling().fits_line(line, offset);
    }
    return offset;
  }
  // Puts the pin of `component` and `pin`, whose key "COMPONENT PIN" is in
  // the filling batch's text as `written` says, into its share of the batch.
  void add_pin(std::string_view component, std::string_view pin, const Pin& written) {
    Batch& batch = filling();
    put_pin(batch, share_of_key(component, pin), written);
    if (batch.full()) publish();
  }
  static void put_pin(Batch& batch, std::size_t share, const Pin& written) {
    batch.pins[share].push_back(written);
    batch.shares.push_back(static_cast<std::uint8_t>(share));
  }
  static void put_event(Batch& batch, const Event& event);
  // Puts `event` into the filling batch, after the pins before it.
  void add_event(const Event& event);
  // Hands the batch on and waits for a free one. Throws the crew's failure.
  void publish();
  // Hands the last batch on, waits until all are assembled and joins the
  // threads. Throws the crew's failure.
  void finish();

  // The reader's call where the crew reads in chunks: reads all of `in`,
  // in chunks, and publishes them. Throws the failure that ended a chunk's
  // reading, after the batch of that chunk, or the crew's failure.
  void read_chunks(common::ByteSource& in);

 private:
  void run_placer(std::size_t placer) noexcept;
  void run_chunk_reader() noexcept;
  // Reads `batch` from `start`, keeping a failure in it.
  void read_chunk(Batch& batch, ReadState start) const noexcept;
  // Moves the next chunk of `in` into `chunk`, from `carry` (which keeps
  // what comes after it); true where the input ends with it.
  bool take_chunk(common::ByteSource& in, std::string& carry, std::string& chunk) const;
  // Publishes the chunks read so far, in order, from the reader's thread,
  // and waits until `done()` (under the mutex). Throws as read_chunks().
  template <typename Done>
  void publish_chunks(const Done& done);
  void run_assembler() noexcept;
  void fail(std::size_t batch) noexcept;
  // Tells every thread to stop where it waits or when it is done.
  void stop() noexcept;
  // Publishes what was filled, waits for the rest and joins; the failure, if
  // any. Idempotent.
  std::exception_ptr wind_up() noexcept;
  void join() noexcept;

  Work& work_;
  const std::size_t placers_;
  const common::HashKey key_;
  const ChunkReader* const chunks_;  // null: the reader's thread reads
  const std::size_t chunk_bytes_;
  Batch slots_[kSlots];

  // Reading in chunks, the reader's: the state the last published chunk
  // left, and the nets begun up to it.
  ReadState state_;
  std::uint64_t lines_ = 0;
  std::uint32_t serials_ = 0;

  std::mutex mutex_;
  std::condition_variable handed_cv_;
  std::condition_variable published_cv_;
  std::condition_variable placed_cv_;
  std::condition_variable assembled_cv_;
  std::size_t handed_ = 0;  // chunks; as published_
  std::size_t claimed_ = 0;  // guarded by mutex_
  bool chunk_read_[kSlots] = {};  // guarded by mutex_
  std::size_t published_ = 0;  // written under mutex_ by the reader, which reads it freely
  std::size_t placed_[kMaxPlacers] = {};  // guarded by mutex_
  std::size_t assembled_ = 0;             // guarded by mutex_
  bool finished_ = false;                 // guarded by mutex_: nothing more to come
  bool stop_ = false;                     // guarded by mutex_
  std::exception_ptr failure_;            // guarded by mutex_
  std::size_t failure_batch_ = 0;         // guarded by mutex_
  bool joined_ = false;                   // the reader's

  std::vector<std::thread> threads_;
};

}  // namespace threaded

// BlockNets on a crew: the same calls, the same output and warnings. The
// texts come checked.
class ThreadedBlockNets final : private threaded::Work {
 public:
  ThreadedBlockNets(NetlistWriter& writer, common::Output& warnings, std::uint64_t input_bytes,
                    std::size_t placers, const threaded::ChunkReader* chunks = nullptr,
                    std::size_t chunk_readers = 0);
  ~ThreadedBlockNets();

  // Reads all of `in` in chunks (Crew::read_chunks()).
  void read_chunks(common::ByteSource& in) { crew_.read_chunks(in); }

  void begin_net();
  void name_net(std::string_view name);
  void add_pin(std::string_view component, std::string_view pin, std::uint64_t line);
  void end_net() { push(threaded::Event::kEnd); }
  void discard_net();

 private:
  // A placer's own.
  struct Placer {
    PinTable table{2};
    std::uint32_t serial = 0;         // the net of `kept`
    std::vector<std::uint32_t> kept;  // the records it kept on that net
    std::vector<std::uint64_t> hashes;  // of its share of the batch
  };
  // The words of a placer's records.
  static constexpr std::size_t kNet = 0;       // the serial of its net, or kNoNet
  static constexpr std::size_t kWarnedIn = 1;  // the serial of the last net that warned

  // A pin on an earlier net, named before the net's name came.
  struct Conflict {
    std::uint32_t first;  // the serial of the net it is kept on
    std::uint64_t line;
    std::string key;
  };

  void push(threaded::Event::Kind kind, std::uint32_t at = 0, std::uint8_t size = 0);
  void on_event(const threaded::Event& event, const threaded::Batch& batch);
  void place(std::size_t placer, threaded::Batch& batch) override;
  void assemble(threaded::Batch& batch) override;
  void warn(std::uint64_t line, std::uint32_t first, std::string_view key);
  void clear_net();

  NetlistWriter& writer_;
  common::Output& warnings_;
  std::uint32_t serial_ = 0;  // the reader's: nets begun

  std::vector<std::unique_ptr<Placer>> placers_;

  // The assembler's.
  std::vector<std::string> kept_names_;      // the name of each net that kept a pin
  std::vector<std::uint32_t> kept_serials_;  // and its serial, in ascending order
  std::uint32_t serial_read_ = 0;  // the net being read
  std::string net_text_;  // the keys of the pins that the net being read keeps
  std::vector<std::uint8_t> net_components_;  // their components' sizes
  std::vector<std::uint8_t> net_keys_;        // their keys' sizes
  std::vector<Conflict> pending_;
  std::string name_;
  bool named_ = false;

  threaded::Crew crew_;  // last: joined before the rest goes
};

// ScatteredNets on a crew; write_nets() ends the crew and writes. The texts
// come checked.
class ThreadedScatteredNets final : private threaded::Work {
 public:
  ThreadedScatteredNets(NetlistWriter& writer, common::Output& warnings,
                        std::uint64_t input_bytes, std::size_t placers,
                        const threaded::ChunkReader* chunks = nullptr,
                        std::size_t chunk_readers = 0);
  ~ThreadedScatteredNets();

  void read_chunks(common::ByteSource& in) { crew_.read_chunks(in); }

  void add_pin(std::string_view net, std::string_view component, std::string_view pin,
               std::uint64_t line);
  void write_nets();

 private:
  struct Placer {
    PinTable table{2};
    NetNames names;  // of the nets its pins are kept on
    std::vector<std::uint64_t> hashes;  // of its share of the batch
  };
  static constexpr std::size_t kName = 0;    // the placer's number of its net's name
  static constexpr std::size_t kWarned = 1;  // the tag of the last net that warned, or 0

  void place(std::size_t placer, threaded::Batch& batch) override;
  void assemble(threaded::Batch& batch) override;

  NetlistWriter& writer_;
  common::Output& warnings_;

  std::vector<std::unique_ptr<Placer>> placers_;

  // The assembler's.
  KeptNets<std::uint64_t> nets_;  // its pins as placer << 32 | record

  threaded::Crew crew_;  // last: joined before the rest goes
};

// A crew of kind `Threaded` for an input of `input_bytes` bytes, where the
// input and the machine are worth one (placers_for(), and where `chunks` is
// given, chunk_readers_for()), or null: also where no thread can be started,
// as one thread does the same.
template <typename Threaded>
std::unique_ptr<Threaded> crew_for(NetlistWriter& writer, common::Output& warnings,
                                   std::uint64_t input_bytes,
                                   const threaded::ChunkReader* chunks = nullptr) {
  const std::size_t placers = placers_for(input_bytes);
  const std::size_t chunk_readers = chunks == nullptr ? 0 : chunk_readers_for(input_bytes);
  if (placers == 0 || (chunks != nullptr && chunk_readers == 0)) return nullptr;
  try {
    return std::make_unique<Threaded>(writer, warnings, input_bytes, placers, chunks,
                                      chunk_readers);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

// Reads `in` with `chunks` on a crew that reads in chunks, and writes its
// nets, where the input is large enough and the machine has the processors
// for one; the nets are blocks (BlockNets) or scattered records
// (ScatteredNets). False, with nothing read, where one thread should read.
bool read_block_nets_in_chunks(common::ByteSource& in, const threaded::ChunkReader& chunks,
                               NetlistWriter& writer, common::Output& warnings);
bool read_scattered_nets_in_chunks(common::ByteSource& in, const threaded::ChunkReader& chunks,
                                   NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_THREADED_ASSEMBLY_H_
