#include "linkdiff/netlist_reader.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "common/program_run.h"
#include "common/text_hash.h"
#include "linkdiff/read_ahead.h"
#include "linkdiff/simd.h"
#include "linkdiff/token_reader.h"

namespace linkdiff {

namespace {

using Token = TokenReader::Found;

// Token texts go to the store with the room that it may read behind them.
static_assert(TokenReader::kRoom >= ConnectionStore::kRoom);

// Every message about the file being read: "FILE: TEXT" and a line end.
[[noreturn]] void fail(std::string_view file_name, std::string_view text) {
  std::string message(file_name);
  message += ": ";
  message += text;
  message += '\n';
  throw common::Failure(message);
}

// Fails for `pair`, which the store refused (never kNone).
[[noreturn]] void fail_on_pair(std::string_view file_name, ConnectionStore::Refusal refusal,
                               const ConnectionStore::Pair& pair) {
  if (refusal == ConnectionStore::Refusal::kTooManyNetworks) fail(file_name, "too many networks");
  std::string text(pair.component);
  text += ' ';
  text += pair.pin;
  text += " duplicate at line ";
  text += std::to_string(pair.net);
  fail(file_name, text);
}

constexpr std::size_t kBatch = kLoadBatch;

// A net name to record: its text and its line.
struct Name {
  const char* text;
  std::size_t length;
  std::uint64_t line;
};

// A batch of a file's tokens, cut into the pairs and net names that go to
// the store. The texts that they point to are in the batch too.
struct Batch {
  // Nothing is written here: the cutter fills what it uses, and the part of
  // a batch that it does not use costs no memory.
  Batch() {}

  TokenReader::Result stop;  // why the reader stopped: kToken while more follow
  std::size_t pair_count;
  std::size_t name_count;
  union {
    alignas(64) ConnectionStore::Pair pairs[kBatch / 2 + 1];
  };
  Name names[kBatch];
  // The text of a token that waited for its partner from the batch before.
  char carried[TokenReader::kMaxToken + ConnectionStore::kRoom];
  char texts[kBatch * TokenReader::kMaxToken + TokenReader::kRoom];
};

// Writes `pair` to `to`. With `streamed`, past the caches (stream_48): a
// batch cut on one thread is read next on another; see the threads block
// in read_ahead.h for the fence that ends such stores.
void put_pair(ConnectionStore::Pair* to, const ConnectionStore::Pair& pair, bool streamed) {
  static_assert(sizeof(ConnectionStore::Pair) == 48 && alignof(ConnectionStore::Pair) <= 16);
  if (streamed) {
    stream_48(to, &pair);  // pairs lie at multiples of 16 bytes: Batch::pairs is aligned
  } else {
    ::new (static_cast<void*>(to)) ConnectionStore::Pair(pair);  // Batch::pairs holds none before
  }
}

// Takes the tokens of one file two at a time as the pairs of their logical
// lines and a token left over at the end of a line as its net's name (unless
// it holds '$' and all_net_names is off). It knows nothing of the store, so
// it may run ahead of it.
class NetCutter {
 public:
  NetCutter(TokenReader& reader, bool all_net_names, Token* tokens)
      : reader_(reader), all_net_names_(all_net_names), tokens_(tokens) {}

  // Reads the next batch of tokens into `batch`; `tokens` has room for kBatch.
  // With `for_another_thread`, the pairs are written for a thread that runs
  // on another processor (put_pair).
  void read(Batch& batch, bool for_another_thread = false) {
    if (have_first_) {
      // The last token waits for its partner: its text moves into this
      // batch, before the reader writes over the texts it stands in.
      std::memmove(batch.carried, first_.text.data(), first_.text.size());
      std::memset(batch.carried + first_.text.size(), 0, ConnectionStore::kRoom);
      first_.text = std::string_view(batch.carried, first_.text.size());
    }
    const std::size_t count = reader_.next_batch(tokens_, kBatch, batch.texts, &batch.stop);
    if (count > 0) {
      // The room behind the last text, which the store may read.
      const std::string_view last = tokens_[count - 1].text;
      std::memset(batch.texts + (last.data() - batch.texts) + last.size(), 0, TokenReader::kRoom);
    }
    std::size_t pairs = 0;
    std::size_t names = 0;
    const common::HashKey key = reader_.key();  // in registers, as in the reader
    for (std::size_t i = 0; i < count; ++i) {
      const Token& token = tokens_[i];
      if (!have_first_) {
        first_ = token;
        have_first_ = true;
      } else if (token.line == first_.line) {
        put_pair(&batch.pairs[pairs++],
                 ConnectionStore::Pair{first_.text, token.text,
                                       common::hash_pair(first_.hash, token.hash, key),
                                       token.line},
                 for_another_thread);
        have_first_ = false;
      } else {
        if (is_name(first_)) batch.names[names++] = name_of(first_);
        first_ = token;
      }
    }
    if (for_another_thread) end_streamed_stores();
    batch.pair_count = pairs;
    batch.name_count = names;
  }

  // At the end of the tokens: the last one may still be waiting for a
  // partner that will not come, and then names its net.
  bool last_name(Name* name) const {
    if (!have_first_ || !is_name(first_)) return false;
    *name = name_of(first_);
    return true;
  }

 private:
  bool is_name(const Token& token) const {
    return all_net_names_ || token.text.find('$') == std::string_view::npos;
  }
  static Name name_of(const Token& token) {
    return Name{token.text.data(), token.text.size(), token.line};
  }

  TokenReader& reader_;
  const bool all_net_names_;
  Token* const tokens_;
  bool have_first_ = false;
  Token first_{};
};

// Enters what the cutter made of a file into the store. The pairs of each
// batch go together, so that their lookups overlap.
class NetBuilder {
 public:
  NetBuilder(std::string_view file_name, Side side, ConnectionStore& store)
      : file_name_(file_name), side_(side), store_(store) {}

  void add(const Batch& batch) {
    for (std::size_t i = 0; i < batch.name_count; ++i) name(batch.names[i]);
    const ConnectionStore::Entered entered = store_.enter_pins(side_, batch.pairs, batch.pair_count);
    if (entered.refusal != ConnectionStore::Refusal::kNone) {
      fail_on_pair(file_name_, entered.refusal, batch.pairs[entered.pair]);
    }
  }

  void name(const Name& name) {
    store_.set_net_name(side_, name.line, std::string_view(name.text, name.length));
  }

 private:
  const std::string_view file_name_;
  const Side side_;
  ConnectionStore& store_;
};

// The cutter on the worker of a ReadAhead, into a ring of batches. What
// each thread may touch, and when, is set out at the top of read_ahead.h.
struct FillAhead {
  NetCutter& cutter;
  Batch* batches;  // ReadAhead::kSlots of them, the ring
  std::exception_ptr failure;

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& ahead = *static_cast<FillAhead*>(self);
    Batch& batch = ahead.batches[slot];
    try {
      ahead.cutter.read(batch, true);
    } catch (...) {
      // Nothing that the reader does throws; were it to, the load fails
      // with it where the reader stopped.
      ahead.failure = std::current_exception();
      batch.stop = TokenReader::Result::kEnd;
      batch.pair_count = batch.name_count = 0;
    }
    return batch.stop != TokenReader::Result::kToken;
  }
};

// Reads the whole file through `cutter` into `nets` on a second thread, with
// `batches` (ReadAhead::kSlots of them) as its ring, and returns how the reader
// stopped; nothing when the thread cannot start.
std::optional<TokenReader::Result> read_ahead(NetCutter& cutter, NetBuilder& nets, Batch* batches) {
  FillAhead filler{cutter, batches, nullptr};
  std::optional<ReadAhead> ahead;
  try {
    ahead.emplace(&FillAhead::fill, &filler);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  TokenReader::Result result = TokenReader::Result::kToken;
  while (result == TokenReader::Result::kToken) {
    const Batch& batch = batches[ahead->next()];
    nets.add(batch);  // a failure earlier in the file comes first
    result = batch.stop;
  }
  ahead->finish();
  if (filler.failure) std::rethrow_exception(filler.failure);
  return result;
}

}  // namespace

void load_netlist(const NetlistInput& input, Side side, const ReaderSettings& settings,
                  ConnectionStore& store) {
  if (input.bytes == nullptr) fail(input.name, "cannot open file");
  store.expect_side_bytes(side, input.bytes->size_hint());
  TokenReader reader(*input.bytes, settings.keep_case, store.hash_key());
  // The batches are far too large for a thread's stack, which may be small:
  // they come from the heap, where a lack of memory is a failure like any
  // other.
  const std::unique_ptr<Token[]> tokens(new Token[kBatch]);
  NetCutter cutter(reader, settings.all_net_names, tokens.get());
  NetBuilder nets(input.name, side, store);
  // A large file is read and cut up on a second thread, ahead of the store;
  // where that thread cannot start, here. The texts of the last batch stay
  // until the end, for the name that may wait there.
  std::unique_ptr<Batch[]> ring;
  std::optional<TokenReader::Result> result;
  if (worth_reading_ahead(*input.bytes)) {
    ring.reset(new Batch[ReadAhead::kSlots]);
    result = read_ahead(cutter, nets, ring.get());
  }
  std::unique_ptr<Batch> here;
  if (!result) {
    here.reset(new Batch);
    do {
      cutter.read(*here);
      nets.add(*here);  // a failure earlier in the file comes first
    } while (here->stop == TokenReader::Result::kToken);
    result = here->stop;
  }
  if (*result == TokenReader::Result::kTooLong || input.bytes->read_failed()) {
    fail(input.name, "syntax error at line " + std::to_string(reader.line()));
  }
  Name name;
  if (cutter.last_name(&name)) nets.name(name);
  store.end_load(side, reader.line());
}

}  // namespace linkdiff
