#include "linkport/threaded_assembly.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "linkport/net_assembly.h"

namespace linkport {

namespace {

// The rule that tests set; only ever changed while no conversion runs.
#ifdef LINKPORT_THREADED_SIZE
ThreadedAssemblyForTest::Rule test_rule{true, LINKPORT_THREADED_SIZE, 2};  // the tsan build
#else
ThreadedAssemblyForTest::Rule test_rule{false, 0, 0};
#endif

// Smaller inputs convert as fast on one thread: starting the crew and
// handing batches over cost what the overlap saves (bench/README.md).
constexpr std::uint64_t kThreadedSize = std::uint64_t{16} << 20;
// A crew larger than this gains nothing more.
constexpr std::size_t kMostPlacers = 4;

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

ThreadedAssemblyForTest::ThreadedAssemblyForTest(std::uint64_t bytes, std::size_t placers)
    : before_(test_rule) {
  test_rule = {true, bytes, std::min(placers, threaded::kMaxPlacers)};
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
  shares.clear();
  for (std::vector<Pin>& share : pins) share.clear();
  events.clear();
  discards.clear();
  has_name = false;
  has_line = false;
}

Crew::Crew(Work& work, std::size_t placers)
    : work_(work), placers_(placers), key_(common::run_hash_key()) {
  threads_.reserve(placers + 1);
  try {
    for (std::size_t i = 0; i < placers; ++i) {
      threads_.emplace_back([this, i] { run_placer(i); });
    }
    threads_.emplace_back([this] { run_assembler(); });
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

void Crew::add_event(const Event& event) {
  Batch& batch = filling();
  batch.events.push_back(event);
  batch.events.back().pins_before = static_cast<std::uint32_t>(batch.shares.size());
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
    if (!stop_ && !filling().empty()) ++published_;
    finished_ = true;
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

}  // namespace threaded

using threaded::Batch;
using threaded::Decision;
using threaded::Event;
using threaded::Pin;

ThreadedBlockNets::ThreadedBlockNets(NetlistWriter& writer, common::Output& warnings,
                                     std::uint64_t input_bytes, std::size_t placers)
    : writer_(writer),
      warnings_(warnings),
      placers_(make_placers<Placer>(placers, input_bytes)),
      crew_(*this, placers) {}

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
  const std::uint32_t at = crew_.filling().text.append_key(component, pin);
  crew_.add_pin(component, pin, {at, line_offset, serial_,
                 static_cast<std::uint8_t>(component.size() + 1 + pin.size()),
                 static_cast<std::uint8_t>(component.size()), 0});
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
    for (; discard < batch.discards.size() && batch.discards[discard] < serial; ++discard) {
      if (batch.discards[discard] != me.serial) continue;
      for (const std::uint32_t record : me.kept) table.word(record, kNet) = PinRegistry::kNoNet;
      me.kept.clear();
    }
  };
  enter_share(table, batch, placer, me.hashes,
              [&](Decision& decision, const Pin& pin, const PinTable::Entered& entered) {
    const std::uint32_t serial = pin.net;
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
  write_two_nets_warning(warnings_, line, key, kept_names_[kept_net_of_.at(first)], name_);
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
        kept_net_of_.erase(serial_read_);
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
        kept_net_of_[serial_read_] = static_cast<std::uint32_t>(kept_names_.size());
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
                                             std::uint64_t input_bytes, std::size_t placers)
    : writer_(writer),
      warnings_(warnings),
      placers_(make_placers<Placer>(placers, input_bytes)),
      crew_(*this, placers) {}

ThreadedScatteredNets::~ThreadedScatteredNets() { crew_.end(writer_); }

void ThreadedScatteredNets::add_pin(std::string_view net, std::string_view component,
                                    std::string_view pin, std::uint64_t line) {
  const std::uint32_t line_offset = crew_.line_offset(line);
  Batch& batch = crew_.filling();
  threaded::Text& text = batch.text;
  if (!batch.has_name || text.view(batch.last_name_at, batch.last_name_size) != net) {
    batch.last_name_at = text.append(net);
    batch.last_name_size = static_cast<std::uint8_t>(net.size());
    batch.has_name = true;
  }
  const std::uint32_t at = text.append_key(component, pin);
  crew_.add_pin(component, pin, {at, line_offset, batch.last_name_at,
                 static_cast<std::uint8_t>(component.size() + 1 + pin.size()),
                 static_cast<std::uint8_t>(component.size()),
                 static_cast<std::uint8_t>(net.size())});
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
  for (const std::uint8_t share : batch.shares) {
    const std::size_t n = next[share]++;
    const Pin& pin = batch.pins[share][n];
    const Decision& decision = batch.decisions[share][n];
    const std::string_view name = pin.name(batch.text);
    if (decision.kind == Decision::kKept) {
      nets_.keep(name, std::uint64_t{share} << 32 | decision.value);
    } else if (decision.kind == Decision::kOnEarlierNet) {
      write_two_nets_warning(warnings_, batch.line_of(pin), pin.key(batch.text),
                             *decision.first_name, name);
    }
  }
}

void ThreadedScatteredNets::write_nets() {
  crew_.finish();
  for (std::uint32_t net = 0; net < nets_.size(); ++net) {
    nets_.for_each_pin(net, [this](std::uint64_t pin) {
      const PinTable& table = placers_[pin >> 32]->table;
      const std::uint32_t record = static_cast<std::uint32_t>(pin);
      writer_.write_pair(table.component(record), table.pin(record));
    });
    end_net_named(writer_, nets_.name(net));
  }
}

}  // namespace linkport
