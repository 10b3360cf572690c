#include "linkport/threaded_assembly.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "linkport/net_assembly.h"

namespace linkport {

namespace {

// The rule that tests set; only ever changed while no conversion runs.
#ifdef LINKPORT_THREADED_SIZE
// The tsan build: every chunk a few lines.
ThreadedAssemblyForTest::Rule test_rule{true, LINKPORT_THREADED_SIZE, 2, 2, 64};
#else
ThreadedAssemblyForTest::Rule test_rule{false, 0, 0, 0, 0};
#endif

// Smaller inputs convert as fast on one thread: starting the crew and
// handing batches over cost what the overlap saves (bench/README.md).
constexpr std::uint64_t kThreadedSize = std::uint64_t{16} << 20;
// A crew larger than this gains nothing more.
constexpr std::size_t kMostPlacers = 4;
constexpr std::size_t kMostChunkReaders = 3;
// A chunk read in chunks is about this long.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
// Scattered nets are written in pieces of about this many pins, each laid
// out on a thread of its own.
constexpr std::size_t kPiecePins = 16384;
// Pieces laid out ahead of the one being written, at most.
constexpr std::size_t kPiecesAhead = 16;

// A pin's placer, from the hash's high half (its low half chooses slots).
std::size_t share_of(std::uint64_t hash, std::size_t placers) {
  return static_cast<std::size_t>(((hash >> 32) * placers) >> 32);
}

// How many pins ahead a placer asks for a pin's slot.
constexpr std::size_t kAhead = 16;
// Waiting placers are woken for every this many batches (Crew::publish()).
constexpr std::size_t kWakeEvery = 16;

// Enters the pins of share `placer` of `batch` in `table`, in order, and
// hands each, with what the table says of it, to decide(decision, pin,
// entered). Every key is hashed first (into `hashes`), so that the slots
// can be asked for kAhead pins ahead.
template <typename Decide>
void enter_share(PinTable& table, threaded::Batch& batch, std::size_t placer,
                 std::vector<std::uint64_t>& hashes, const Decide& decide) {
  const std::vector<threaded::Pin>& pins = batch.pins[placer];
  hashes.resize(pins.size());
  const std::uint32_t keying = table.keying();
  for (std::size_t n = 0; n < pins.size(); ++n) {
    hashes[n] = table.hash_padded(pins[n].key(batch.text));
  }
  std::vector<threaded::Decision>& decisions = batch.decisions[placer];
  decisions.resize(pins.size());
  for (std::size_t n = 0; n < pins.size(); ++n) {
    if (n + kAhead < pins.size()) table.prefetch(hashes[n + kAhead]);
    const threaded::Pin& pin = pins[n];
    const std::string_view key = pin.key(batch.text);
    // A table that drew a fresh key meanwhile hashes again.
    const std::uint64_t hash = table.keying() == keying ? hashes[n] : table.hash_padded(key);
    decide(decisions[n], pin, table.enter(key, pin.component_size, hash));
  }
}

// A word of the `size` bytes at `text`, read within them: its first and
// last bytes.
std::uint64_t ends_of(const char* text, std::size_t size) {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (size >= 8) {
    std::memcpy(&first, text, 8);
    std::memcpy(&last, text + size - 8, 8);
  } else if (size >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + size - 4, 4);
    first = a;
    last = b;
  } else if (size > 0) {
    first = static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[size / 2]) << 8 |
            static_cast<unsigned char>(text[size - 1]) << 16;
  }
  return first ^ (last << 29 | last >> 35) ^ size;
}

// A pin of a block net, with its key written into the batch's text.
threaded::Pin block_pin(threaded::Batch& batch, std::string_view component, std::string_view pin,
                        std::uint32_t line_offset, std::uint32_t serial) {
  const std::uint32_t at = batch.text.append_key(component, pin);
  return {at, line_offset, serial, static_cast<std::uint8_t>(component.size() + 1 + pin.size()),
          static_cast<std::uint8_t>(component.size()), 0};
}

// A pin of a scattered record, with its key, and its net's name where it is
// not the last one written, written into the batch's text.
threaded::Pin scattered_pin(threaded::Batch& batch, std::string_view net,
                            std::string_view component, std::string_view pin,
                            std::uint32_t line_offset) {
  threaded::Text& text = batch.text;
  if (!batch.has_name || text.view(batch.last_name_at, batch.last_name_size) != net) {
    batch.last_name_at = text.append(net);
    batch.last_name_size = static_cast<std::uint8_t>(net.size());
    batch.has_name = true;
  }
  const std::uint32_t at = text.append_key(component, pin);
  return {at, line_offset, batch.last_name_at,
          static_cast<std::uint8_t>(component.size() + 1 + pin.size()),
          static_cast<std::uint8_t>(component.size()), static_cast<std::uint8_t>(net.size())};
}

// Writes `pieces` pieces of whole nets through `writer`, in order, where
// lay_out(piece, writer) writes piece `piece` through `writer`: up to
// `threads` threads lay pieces out, each through a writer of its own into
// memory, while the caller's thread writes them, so that the output and its
// failures are those of laying them all out through `writer`. A failure met
// in laying out a piece is thrown when that piece's turn comes.
template <typename LayOut>
void write_in_pieces(NetlistWriter& writer, std::size_t pieces, std::size_t threads,
                     const LayOut& lay_out) {
  struct Slot {
    std::size_t piece = SIZE_MAX;  // the piece laid out in it
    std::string text;
    std::exception_ptr failure;
  };
  Slot slots[kPiecesAhead];
  std::mutex mutex;
  std::condition_variable laid_out_cv;
  std::condition_variable written_cv;
  std::size_t claimed = 0;  // guarded by mutex, as the rest
  std::size_t written = 0;
  bool stop = false;
  const auto work = [&] {
    common::Output memory;
    NetlistWriter layout(memory, writer.wrap());
    for (;;) {
      std::size_t piece;
      {
        std::unique_lock<std::mutex> lock(mutex);
        written_cv.wait(lock, [&] {
          return stop || claimed == pieces || claimed < written + kPiecesAhead;
        });
        if (stop || claimed == pieces) return;
        piece = claimed++;
      }
      std::string text;
      std::exception_ptr failure;
      try {
        lay_out(piece, layout);
        text = memory.take_memory();
      } catch (...) {
        failure = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        Slot& slot = slots[piece % kPiecesAhead];
        slot.text = std::move(text);
        slot.failure = failure;
        slot.piece = piece;
      }
      laid_out_cv.notify_one();
      if (failure) return;
    }
  };
  std::vector<std::thread> crew;
  struct Joined {
    std::vector<std::thread>& crew;
    std::mutex& mutex;
    std::condition_variable& written_cv;
    bool& stop;
    ~Joined() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      written_cv.notify_all();
      for (std::thread& thread : crew) thread.join();
    }
  } joined{crew, mutex, written_cv, stop};
  try {
    for (std::size_t i = 0; i < threads && i < pieces; ++i) crew.emplace_back(work);
  } catch (const std::system_error&) {
  }
  if (crew.empty()) {
    for (std::size_t piece = 0; piece < pieces; ++piece) lay_out(piece, writer);
    return;
  }
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    std::string text;
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(mutex);
      Slot& slot = slots[piece % kPiecesAhead];
      laid_out_cv.wait(lock, [&] { return slot.piece == piece; });
      text = std::move(slot.text);
      failure = slot.failure;
    }
    if (failure) std::rethrow_exception(failure);
    writer.write_laid_out(text);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      written = piece + 1;
    }
    written_cv.notify_all();
  }
}

// The placers of a crew, each with room for its share of the pins.
template <typename Placer>
std::vector<std::unique_ptr<Placer>> make_placers(std::size_t placers, std::uint64_t input_bytes) {
  std::vector<std::unique_ptr<Placer>> made;
  for (std::size_t i = 0; i < placers; ++i) {
    made.push_back(std::make_unique<Placer>());
    reserve_pins(made.back()->table, input_bytes, placers);
  }
  return made;
}

}  // namespace

std::size_t placers_for(std::uint64_t input_bytes) {
  if (test_rule.forced) return input_bytes >= test_rule.bytes ? test_rule.placers : 0;
  if (input_bytes < kThreadedSize) return 0;
  // The reader and the assembler need a processor each besides.
  const std::size_t processors = std::thread::hardware_concurrency();
  if (processors < 4) return 0;
  return std::min(kMostPlacers, processors - 2);
}

std::size_t chunk_readers_for(std::uint64_t input_bytes) {
  const std::size_t placers = placers_for(input_bytes);
  if (placers == 0) return 0;
  if (test_rule.forced) return test_rule.chunk_readers;
  // Besides the placers, the reader and the assembler.
  const std::size_t processors = std::thread::hardware_concurrency();
  if (processors < placers + 3) return 0;
  return std::min(kMostChunkReaders, processors - placers - 2);
}

ThreadedAssemblyForTest::ThreadedAssemblyForTest(std::uint64_t bytes, std::size_t placers,
                                                 std::size_t chunk_readers,
                                                 std::size_t chunk_bytes)
    : before_(test_rule) {
  test_rule = {true, bytes, std::min(placers, threaded::kMaxPlacers),
               std::min(chunk_readers, threaded::kMaxChunkReaders), std::max<std::size_t>(chunk_bytes, 1)};
}

ThreadedAssemblyForTest::~ThreadedAssemblyForTest() { test_rule = before_; }

namespace threaded {

void Text::grow(std::size_t more) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + more + 4096);
  // Zeroed, so that the bytes past the end are never undefined.
  std::unique_ptr<char[]> bytes(new char[capacity + kSlack]());
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void Batch::clear() {
  text.clear();
  first_serial = 0;
  shares.clear();
  for (std::vector<Pin>& share : pins) share.clear();
  events.clear();
  discards.clear();
  has_name = false;
  has_line = false;
  start = ReadState();
  end = ReadState();
  serials = 0;
  failure = nullptr;
}

void ChunkNets::begin_net() {
  ++batch_.serials;
  Crew::put_event(batch_, {0, 0, Event::kBegin, 0});
}

void ChunkNets::name_net(std::string_view raw, std::uint64_t line) {
  const std::string_view name = checked_net_name(raw, name_scratch_, line);
  const std::uint32_t at = batch_.text.append(name);
  Crew::put_event(batch_, {0, at, Event::kName, static_cast<std::uint8_t>(name.size())});
}

void ChunkNets::add_pin(std::string_view component, std::string_view pin, std::uint64_t line) {
  component = checked_part(component, component_scratch_, line);
  pin = checked_part(pin, pin_scratch_, line);
  const auto line_offset = static_cast<std::uint32_t>(line - batch_.first_line);
  Crew::put_pin(batch_, crew_.share_of_key(component, pin),
                block_pin(batch_, component, pin, line_offset, batch_.serials));
}

void ChunkNets::end_net() { Crew::put_event(batch_, {0, 0, Event::kEnd, 0}); }

void ChunkNets::add_pin(std::string_view net, std::string_view component, std::string_view pin,
                        std::uint64_t line) {
  net = checked_net_name(net, name_scratch_, line);
  component = checked_part(component, component_scratch_, line);
  pin = checked_part(pin, pin_scratch_, line);
  const auto line_offset = static_cast<std::uint32_t>(line - batch_.first_line);
  Crew::put_pin(batch_, crew_.share_of_key(component, pin),
                scattered_pin(batch_, net, component, pin, line_offset));
}

std::string_view last_line(std::string_view bytes, bool skip_empty) {
  constexpr int kLooks = 64;
  std::size_t end = bytes.size();  // of the line after the one looked at
  for (int look = 0; look < kLooks && end > 0; ++look) {
    const std::size_t newline = end - 1;
    const std::size_t before = newline == 0 ? std::string_view::npos : bytes.rfind('\n', newline - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    std::string_view line = bytes.substr(begin, newline - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line);
    if (!line.empty() || !skip_empty) return line;
    end = begin;
  }
  return {};
}

Crew::Crew(Work& work, std::size_t placers, const ChunkReader* chunks,
           std::size_t chunk_readers)
    : work_(work),
      placers_(placers),
      key_(common::run_hash_key()),
      chunks_(chunks),
      chunk_bytes_(test_rule.forced ? test_rule.chunk_bytes : kChunkBytes) {
  threads_.reserve(placers + 1 + chunk_readers);
  try {
    for (std::size_t i = 0; i < placers; ++i) {
      threads_.emplace_back([this, i] { run_placer(i); });
    }
    threads_.emplace_back([this] { run_assembler(); });
    if (chunks != nullptr) {
      for (std::size_t i = 0; i < chunk_readers; ++i) {
        threads_.emplace_back([this] { run_chunk_reader(); });
      }
    }
  } catch (...) {
    stop();
    join();
    throw;
  }
}

Crew::~Crew() {
  if (joined_) return;
  stop();
  join();
}

void Crew::stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  handed_cv_.notify_all();
  published_cv_.notify_all();
  placed_cv_.notify_all();
  assembled_cv_.notify_all();
}

void Crew::join() noexcept {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  joined_ = true;
}

void Crew::fail(std::size_t batch) noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || batch < failure_batch_) {
      failure_ = std::current_exception();
      failure_batch_ = batch;
    }
  }
  stop();
}

void Crew::run_placer(std::size_t placer) noexcept {
  for (std::size_t batch = 0;; ++batch) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      published_cv_.wait(lock, [&] { return stop_ || finished_ || published_ > batch; });
      if (stop_ || published_ <= batch) return;
    }
    try {
      work_.place(placer, slots_[batch % kSlots]);
    } catch (...) {
      fail(batch);
      return;
    }
    bool last = true;  // the batch's last placer wakes the assembler
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      placed_[placer] = batch + 1;
      for (std::size_t i = 0; i < placers_; ++i) last = last && placed_[i] > batch;
    }
    if (last) placed_cv_.notify_one();
  }
}

void Crew::run_assembler() noexcept {
  for (std::size_t batch = 0;; ++batch) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto all_placed = [&] {
        for (std::size_t i = 0; i < placers_; ++i) {
          if (placed_[i] <= batch) return false;
        }
        return true;
      };
      placed_cv_.wait(lock, [&] {
        return stop_ || all_placed() || (finished_ && published_ <= batch);
      });
      if (stop_ || !all_placed()) return;
    }
    try {
      work_.assemble(slots_[batch % kSlots]);
    } catch (...) {
      fail(batch);
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      assembled_ = batch + 1;
    }
    assembled_cv_.notify_one();
  }
}

void Crew::put_event(Batch& batch, const Event& event) {
  batch.events.push_back(event);
  batch.events.back().pins_before = static_cast<std::uint32_t>(batch.shares.size());
}

void Crew::add_event(const Event& event) {
  Batch& batch = filling();
  put_event(batch, event);
  if (batch.full()) publish();
}

std::size_t Crew::share_of_key(std::string_view component, std::string_view pin) const {
  const std::uint64_t hash =
      common::hash_detail::mix(ends_of(component.data(), component.size()) ^ key_.word[1],
                               ends_of(pin.data(), pin.size()) ^ key_.word[2]);
  return share_of(hash, placers_);
}

void Crew::publish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ++published_;
    // Placers that wait are woken for every kWakeEvery batches, and
    // before the reader waits: each wake costs the reader a system call.
    if (published_ % kWakeEvery == 0 || published_ - assembled_ >= kSlots) {
      published_cv_.notify_all();
    }
    assembled_cv_.wait(lock, [&] { return stop_ || published_ - assembled_ < kSlots; });
    if (stop_) {
      lock.unlock();
      join();
      std::rethrow_exception(failure_);
    }
  }
  filling().clear();
}

std::exception_ptr Crew::wind_up() noexcept {
  if (joined_) return failure_;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Read in chunks, every batch is published already or never will be.
    if (chunks_ == nullptr && !stop_ && !filling().empty()) ++published_;
    finished_ = true;
    handed_cv_.notify_all();
    published_cv_.notify_all();
    placed_cv_.notify_all();
    assembled_cv_.wait(lock, [&] { return stop_ || assembled_ == published_; });
  }
  join();
  return failure_;
}

void Crew::finish() {
  if (const std::exception_ptr failure = wind_up()) std::rethrow_exception(failure);
}

void Crew::end(NetlistWriter& writer) noexcept {
  if (const std::exception_ptr failure = wind_up()) writer.set_earlier_failure(failure);
}

void Crew::read_chunk(Batch& batch, ReadState start) const noexcept {
  batch.clear();
  batch.start = start;
  batch.end = start;
  try {
    common::ByteSource in(batch.input);
    ChunkNets nets(batch, *this);
    chunks_->read(in, batch.first_line, nets, batch.end, batch.last);
  } catch (...) {
    batch.failure = std::current_exception();
  }
}

void Crew::run_chunk_reader() noexcept {
  for (;;) {
    std::size_t chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      handed_cv_.wait(lock, [&] { return stop_ || finished_ || claimed_ < handed_; });
      // Once the crew finishes, nothing more is published.
      if (stop_ || finished_) return;
      chunk = claimed_++;
    }
    Batch& batch = slots_[chunk % kSlots];
    batch.lines = static_cast<std::uint64_t>(
        std::count(batch.input.begin(), batch.input.end(), '\n'));
    read_chunk(batch, batch.start);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunk_read_[chunk % kSlots] = true;
    }
    assembled_cv_.notify_one();
  }
}

bool Crew::take_chunk(common::ByteSource& in, std::string& carry, std::string& chunk) const {
  chunk.swap(carry);
  carry.clear();
  std::size_t looked = 0;  // bytes of `chunk` known to hold no line feed
  for (std::size_t want = chunk_bytes_;; want = chunk.size() + chunk_bytes_) {
    while (chunk.size() < want) {
      in.look_ahead(1);
      const unsigned char* const from = in.buffered();
      const std::size_t n =
          std::min(static_cast<std::size_t>(in.buffered_end() - from), want - chunk.size());
      if (n == 0) return true;
      chunk.append(reinterpret_cast<const char*>(from), n);
      in.skip_to(from + n);
    }
    // A line longer than a chunk makes the chunk longer.
    if (chunk.find('\n', looked) == std::string::npos) {
      looked = chunk.size();
      continue;
    }
    const std::size_t cut = chunk.rfind('\n') + 1;
    carry.assign(chunk, cut, std::string::npos);
    chunk.resize(cut);
    return false;
  }
}

template <typename Done>
void Crew::publish_chunks(const Done& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::size_t woken = published_;  // the placers know of the batches before it
  for (;;) {
    if (stop_) {
      lock.unlock();
      join();
      std::rethrow_exception(failure_);
    }
    if (published_ < handed_ && chunk_read_[published_ % kSlots]) {
      Batch& batch = slots_[published_ % kSlots];
      lock.unlock();
      const std::uint64_t lines = batch.lines;
      // The chunk was read with its lines counted from its start.
      batch.first_line = lines_;
      if (batch.start != state_ || batch.failure) read_chunk(batch, state_);
      lines_ += lines;
      batch.first_serial = serials_;
      serials_ += batch.serials;
      state_ = batch.end;
      const std::exception_ptr failure = batch.failure;
      lock.lock();
      ++published_;
      if (failure) {
        lock.unlock();
        published_cv_.notify_all();
        std::rethrow_exception(failure);
      }
      continue;
    }
    if (done()) return;
    if (woken != published_) {
      woken = published_;
      published_cv_.notify_all();
    }
    assembled_cv_.wait(lock);
  }
}

void Crew::read_chunks(common::ByteSource& in) {
  state_ = chunks_->first();
  std::string carry;
  // The input is read no further than the end that the format finds in it.
  for (bool last = false; !last && !chunks_->ends(state_);) {
    publish_chunks([&] { return handed_ - assembled_ < kSlots; });
    Batch& batch = slots_[handed_ % kSlots];
    batch.clear();
    last = take_chunk(in, carry, batch.input);
    batch.first_line = 0;
    batch.last = last;
    batch.start = handed_ == 0 ? state_ : chunks_->assumed(slots_[(handed_ - 1) % kSlots].input);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunk_read_[handed_ % kSlots] = false;
      ++handed_;
    }
    handed_cv_.notify_one();
  }
  publish_chunks([&] { return published_ == handed_; });
  published_cv_.notify_all();
}

}  // namespace threaded

using threaded::Batch;
using threaded::Decision;
using threaded::Event;
using threaded::Pin;

ThreadedBlockNets::ThreadedBlockNets(NetlistWriter& writer, common::Output& warnings,
                                     std::uint64_t input_bytes, std::size_t placers,
                                     const threaded::ChunkReader* chunks,
                                     std::size_t chunk_readers)
    : writer_(writer),
      warnings_(warnings),
      placers_(make_placers<Placer>(placers, input_bytes)),
      crew_(*this, placers, chunks, chunk_readers) {}

ThreadedBlockNets::~ThreadedBlockNets() { crew_.end(writer_); }

void ThreadedBlockNets::push(Event::Kind kind, std::uint32_t at, std::uint8_t size) {
  crew_.add_event({0, at, kind, size});
}

void ThreadedBlockNets::begin_net() {
  ++serial_;
  push(Event::kBegin);
}

void ThreadedBlockNets::name_net(std::string_view name) {
  const std::uint32_t at = crew_.filling().text.append(name);
  push(Event::kName, at, static_cast<std::uint8_t>(name.size()));
}

void ThreadedBlockNets::add_pin(std::string_view component, std::string_view pin,
                                std::uint64_t line) {
  const std::uint32_t line_offset = crew_.line_offset(line);
  crew_.add_pin(component, pin, block_pin(crew_.filling(), component, pin, line_offset, serial_));
}

void ThreadedBlockNets::discard_net() {
  crew_.filling().discards.push_back(serial_);
  push(Event::kDiscard);
}

void ThreadedBlockNets::place(std::size_t placer, Batch& batch) {
  Placer& me = *placers_[placer];
  PinTable& table = me.table;
  // A discarded net leaves its pins on no net, for later nets to take.
  std::size_t discard = 0;
  const auto discard_before = [&](std::uint32_t serial) {
    for (; discard < batch.discards.size() && batch.first_serial + batch.discards[discard] < serial;
         ++discard) {
      if (batch.first_serial + batch.discards[discard] != me.serial) continue;
      for (const std::uint32_t record : me.kept) table.word(record, kNet) = PinRegistry::kNoNet;
      me.kept.clear();
    }
  };
  enter_share(table, batch, placer, me.hashes,
              [&](Decision& decision, const Pin& pin, const PinTable::Entered& entered) {
    const std::uint32_t serial = batch.first_serial + pin.net;
    discard_before(serial);
    if (serial != me.serial) {
      me.serial = serial;
      me.kept.clear();
    }
    const std::uint32_t record = entered.pin;
    std::uint32_t& net = table.word(record, kNet);
    if (entered.is_new || net == PinRegistry::kNoNet) {
      net = serial;
      me.kept.push_back(record);
      decision.kind = Decision::kKept;
      return;
    }
    std::uint32_t& warned_in = table.word(record, kWarnedIn);
    if (net == serial || warned_in == serial) {
      decision.kind = Decision::kSilent;
      return;
    }
    warned_in = serial;
    decision.kind = Decision::kOnEarlierNet;
    decision.value = net;
  });
  discard_before(std::numeric_limits<std::uint32_t>::max());
}

void ThreadedBlockNets::warn(std::uint64_t line, std::uint32_t first, std::string_view key) {
  // Nets keep their first pin in the order of their serials.
  const auto kept = std::lower_bound(kept_serials_.begin(), kept_serials_.end(), first);
  write_two_nets_warning(warnings_, line, key, kept_names_[kept - kept_serials_.begin()], name_);
}

void ThreadedBlockNets::clear_net() {
  net_text_.clear();
  net_components_.clear();
  net_keys_.clear();
  pending_.clear();
}

void ThreadedBlockNets::on_event(const Event& event, const Batch& batch) {
  switch (event.kind) {
    case Event::kBegin:
      ++serial_read_;
      clear_net();
      name_.clear();
      named_ = false;
      break;
    case Event::kName:
      name_.assign(batch.text.view(event.at, event.size));
      named_ = true;
      for (const Conflict& conflict : pending_) {
        warn(conflict.line, conflict.first, conflict.key);
      }
      pending_.clear();
      break;
    case Event::kEnd: {
      if (net_keys_.empty()) break;
      // A net whose name never came is a net without a name.
      for (const Conflict& conflict : pending_) {
        warn(conflict.line, conflict.first, conflict.key);
      }
      kept_names_.back() = name_;
      std::size_t at = 0;
      for (std::size_t i = 0; i < net_keys_.size(); ++i) {
        const std::string_view key(net_text_.data() + at, net_keys_[i]);
        writer_.write_pair(key.substr(0, net_components_[i]),
                           key.substr(net_components_[i] + std::size_t{1}));
        at += net_keys_[i];
      }
      end_net_named(writer_, name_);
      clear_net();
      break;
    }
    case Event::kDiscard:
      if (!net_keys_.empty()) {
        kept_names_.pop_back();
        kept_serials_.pop_back();
      }
      clear_net();
      break;
  }
}

void ThreadedBlockNets::assemble(Batch& batch) {
  std::size_t next[threaded::kMaxPlacers] = {};
  std::size_t event = 0;
  for (std::size_t i = 0; i < batch.shares.size(); ++i) {
    for (; event < batch.events.size() && batch.events[event].pins_before == i; ++event) {
      on_event(batch.events[event], batch);
    }
    const std::size_t share = batch.shares[i];
    const std::size_t n = next[share]++;
    const Pin& pin = batch.pins[share][n];
    const Decision& decision = batch.decisions[share][n];
    if (decision.kind == Decision::kKept) {
      if (net_keys_.empty()) {
        kept_serials_.push_back(serial_read_);
        kept_names_.emplace_back();
      }
      net_text_.append(pin.key(batch.text));
      net_components_.push_back(pin.component_size);
      net_keys_.push_back(pin.key_size);
    } else if (decision.kind == Decision::kOnEarlierNet) {
      if (named_) {
        warn(batch.line_of(pin), decision.value, pin.key(batch.text));
      } else {
        pending_.push_back(
            {decision.value, batch.line_of(pin), std::string(pin.key(batch.text))});
      }
    }
  }
  for (; event < batch.events.size(); ++event) on_event(batch.events[event], batch);
}

ThreadedScatteredNets::ThreadedScatteredNets(NetlistWriter& writer, common::Output& warnings,
                                             std::uint64_t input_bytes, std::size_t placers,
                                             const threaded::ChunkReader* chunks,
                                             std::size_t chunk_readers)
    : writer_(writer),
      warnings_(warnings),
      placers_(make_placers<Placer>(placers, input_bytes)),
      crew_(*this, placers, chunks, chunk_readers) {}

ThreadedScatteredNets::~ThreadedScatteredNets() { crew_.end(writer_); }

void ThreadedScatteredNets::add_pin(std::string_view net, std::string_view component,
                                    std::string_view pin, std::uint64_t line) {
  const std::uint32_t line_offset = crew_.line_offset(line);
  crew_.add_pin(component, pin, scattered_pin(crew_.filling(), net, component, pin, line_offset));
}

void ThreadedScatteredNets::place(std::size_t placer, Batch& batch) {
  Placer& me = *placers_[placer];
  PinTable& table = me.table;
  enter_share(table, batch, placer, me.hashes,
              [&](Decision& decision, const Pin& pin, const PinTable::Entered& entered) {
    const std::string_view name = pin.name(batch.text);
    const std::uint32_t record = entered.pin;
    if (entered.is_new) {
      table.word(record, kName) = me.names.number_of(name);
      decision.kind = Decision::kKept;
      decision.value = record;
      return;
    }
    const std::string& first = me.names.name(table.word(record, kName));
    if (first == name) {
      decision.kind = Decision::kSilent;
      return;
    }
    // Which net warned last is kept as its name's hash, made odd.
    const std::uint32_t tag = static_cast<std::uint32_t>(common::hash_text(name, crew_.key())) | 1;
    std::uint32_t& warned = table.word(record, kWarned);
    if (warned == tag) {
      decision.kind = Decision::kSilent;
      return;
    }
    warned = tag;
    decision.kind = Decision::kOnEarlierNet;
    decision.first_name = &first;
  });
}

void ThreadedScatteredNets::assemble(Batch& batch) {
  std::size_t next[threaded::kMaxPlacers] = {};
  // A batch holds a name once for the pins that name it one after the
  // other: their net is the last pin's.
  std::uint32_t last_name_at = UINT32_MAX;
  std::uint32_t last_net = 0;
  for (const std::uint8_t share : batch.shares) {
    const std::size_t n = next[share]++;
    const Pin& pin = batch.pins[share][n];
    const Decision& decision = batch.decisions[share][n];
    const std::string_view name = pin.name(batch.text);
    if (decision.kind == Decision::kKept) {
      const std::uint64_t kept = std::uint64_t{share} << 32 | decision.value;
      if (pin.net == last_name_at) {
        nets_.keep_on(last_net, kept);
      } else {
        last_net = nets_.keep(name, kept);
        last_name_at = pin.net;
      }
    } else if (decision.kind == Decision::kOnEarlierNet) {
      write_two_nets_warning(warnings_, batch.line_of(pin), pin.key(batch.text),
                             *decision.first_name, name);
    }
  }
}

void ThreadedScatteredNets::write_nets() {
  crew_.finish();
  // Each net begins at the start of a line, so that consecutive nets can be
  // laid out apart from the others and written one after the other.
  std::vector<std::uint32_t> ends;  // of the pieces: the net after each
  const std::size_t piece_pins = test_rule.forced ? test_rule.chunk_bytes : kPiecePins;
  std::size_t pins = 0;
  for (std::uint32_t net = 0; net < nets_.size(); ++net) {
    pins += nets_.pins_of(net);
    if (pins >= piece_pins || net + 1 == nets_.size()) {
      ends.push_back(net + 1);
      pins = 0;
    }
  }
  write_in_pieces(writer_, ends.size(), placers_.size(), [&](std::size_t piece,
                                                             NetlistWriter& writer) {
    for (std::uint32_t net = piece == 0 ? 0 : ends[piece - 1]; net < ends[piece]; ++net) {
      nets_.for_each_pin(net, [&](std::uint64_t pin) {
        const PinTable& table = placers_[pin >> 32]->table;
        const std::uint32_t record = static_cast<std::uint32_t>(pin);
        writer.write_pair(table.component(record), table.pin(record));
      });
      end_net_named(writer, nets_.name(net));
    }
  });
}

bool read_block_nets_in_chunks(common::ByteSource& in, const threaded::ChunkReader& chunks,
                               NetlistWriter& writer, common::Output& warnings) {
  const std::unique_ptr<ThreadedBlockNets> nets =
      crew_for<ThreadedBlockNets>(writer, warnings, in.size_hint(), &chunks);
  if (!nets) return false;
  nets->read_chunks(in);
  return true;
}

bool read_scattered_nets_in_chunks(common::ByteSource& in, const threaded::ChunkReader& chunks,
                                   NetlistWriter& writer, common::Output& warnings) {
  const std::unique_ptr<ThreadedScatteredNets> nets =
      crew_for<ThreadedScatteredNets>(writer, warnings, in.size_hint(), &chunks);
  if (!nets) return false;
  nets->read_chunks(in);
  nets->write_nets();
  return true;
}

}  // namespace linkport
