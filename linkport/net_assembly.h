#ifndef LINKPORT_NET_ASSEMBLY_H_
#define LINKPORT_NET_ASSEMBLY_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/output.h"
#include "common/text_index.h"
#include "linkport/pin_table.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// The rules that the readers of today's formats (IPC-D-356, KiCad and the
// like) share, from a pin and a net name as the file gives them to the nets
// that the writer puts out.
//
// Texts: every component, pin and net name is cleaned as the older readers
// clean theirs (clean_field: outer blanks removed, inner blanks and tabs made
// "_"). A component or pin must then hold 1 to kMaxWidePartLength bytes, each
// from 33 to 126 (the comparer drops other bytes, which could merge two
// pins); a net name at most kMaxNameLength, and no line feed. Any other text
// is a syntax error at the line given with it.
//
// Nets: each net of the file becomes one native net, in the order in which
// the nets first keep a pin, with its pins in file order; a net with no pin
// left is not written, and a net without a name is written without one. A
// pin that its net names again is written once, without a word. A pin that a
// later net names again stays on the net that named it first, with
// "warning: line N: pin COMP PIN is on nets FIRST and OTHER, kept on the
// first" on `warnings` (flushed at once): N is the later line. The warning
// comes once for each pin and net that names it again (for scattered
// records: until another net names the pin). So nothing is written that the
// comparer would take for a duplicate pair.
//
// Memory grows with the distinct pins kept (each held once, with its net)
// and never with anything else; each call takes constant time on average.
//
// A large input may be assembled on several threads (threaded_assembly.h),
// with the same output and warnings; the last of them then come when the
// nets' object goes, and a failure met on those threads is left in the
// writer (NetlistWriter::earlier_failure()) for the converter to throw.
inline constexpr std::size_t kMaxWidePartLength = 32;

// Cleans `raw` into a component or pin name (in `scratch` where it must be
// changed) and checks it; a name that breaks the rules above is
// syntax_error(line).
std::string_view checked_part(std::string_view raw, std::string& scratch, std::uint64_t line);

// Cleans `raw` into a net name and checks it, as checked_part() does. The
// empty name is a net without a name.
std::string_view checked_net_name(std::string_view raw, std::string& scratch,
                                  std::uint64_t line);

// "warning: line N: pin KEY is on nets FIRST and OTHER, kept on the first",
// written to `warnings` and flushed.
void write_two_nets_warning(common::Output& warnings, std::uint64_t line, std::string_view key,
                            std::string_view first, std::string_view other);

// Ends a net after its pairs: with its name, or, for a net without one,
// with a bare line end (the writer would leave two blanks before no name).
void end_net_named(NetlistWriter& writer, std::string_view name);

// Makes room in `table` for its share of the pins of an input of
// `input_bytes` bytes (0: not known), where the pins go to `shares` tables,
// so that the records of its pins are not copied as they grow; see
// PinTable::reserve(). Only the first kLargestSizedInput bytes count (a pin
// takes kMinPinBytes of them or more).
void reserve_pins(PinTable& table, std::uint64_t input_bytes, std::size_t shares);
inline constexpr std::size_t kMinPinBytes = 4;
inline constexpr std::uint64_t kLargestSizedInput = std::uint64_t{256} << 20;

class ThreadedBlockNets;
class ThreadedScatteredNets;

// The pins seen so far and the nets they are kept on, for both ways in which
// formats give their nets. Checked pins wait in a short queue before they are
// placed, so that the memory of each pin's slot is on its way while the next
// records are read (PinTable::prefetch). Each pin keeps the net it stands on
// and `words` more words for the caller.
class PinRegistry {
 public:
  PinRegistry(common::Output& warnings, std::size_t words)
      : warnings_(warnings), pins_(1 + words) {}

  // Makes room ahead for the pins of an input of `input_bytes` bytes.
  void reserve_for(std::uint64_t input_bytes) { reserve_pins(pins_, input_bytes, 1); }

  // A pin on its way to being placed, with what its reader said of it.
  struct Queued {
    // "COMPONENT PIN"; a checked component holds no blank.
    char key_bytes[2 * kMaxWidePartLength + 1];
    std::uint8_t key_size = 0;
    std::uint8_t component_size = 0;
    std::uint64_t hash = 0;
    std::uint32_t keying = 0;  // PinTable::keying() when the hash was taken
    std::uint64_t line = 0;
    std::string net;  // the net's name, for formats whose records name it

    std::string_view key() const { return std::string_view(key_bytes, key_size); }
  };
  static constexpr std::size_t kAhead = 16;

  // Queues a checked pin. Returns the pin that leaves the queue to make room,
  // valid until the next call, or null while the queue is not full.
  const Queued* queue(std::string_view component, std::string_view pin, std::uint64_t line,
                      std::string_view net);
  // The oldest pin in the queue, taken out of it (valid until the next call),
  // or null when the queue is empty.
  const Queued* dequeue();

  // The net that a pin stands on: the number that the caller gave when the
  // pin was first placed, or kNoNet.
  struct Placed {
    std::uint32_t pin;  // the pin in this registry
    std::uint32_t net;  // the net it is kept on
    bool is_new;
  };
  // Places a queued pin on net `net`; a pin already known keeps its net.
  Placed place(const Queued& queued, std::uint32_t net);

  // The net of a pin that stands on no net.
  static constexpr std::uint32_t kNoNet = static_cast<std::uint32_t>(-1);

  // Puts a pin on net `net` after all.
  void settle(std::uint32_t pin, std::uint32_t net) { pins_.word(pin, 0) = net; }

  std::uint32_t net(std::uint32_t pin) const { return pins_.word(pin, 0); }
  // The caller's word `index` of `pin` (0 when the pin is placed).
  std::uint32_t& word(std::uint32_t pin, std::size_t index) { return pins_.word(pin, 1 + index); }
  std::string_view component(std::uint32_t pin) const { return pins_.component(pin); }
  std::string_view pin(std::uint32_t pin) const { return pins_.pin(pin); }

  // Writes the warning for a pin kept on `first` that `other` names at `line`.
  void warn_two_nets(std::uint64_t line, std::uint32_t pin, std::string_view first,
                     std::string_view other);

 private:
  common::Output& warnings_;
  PinTable pins_;
  // One more than kAhead, so that the pin that leaves stays where it is
  // until the next call.
  Queued ring_[kAhead + 1];
  std::size_t head_ = 0;   // the oldest queued pin
  std::size_t count_ = 0;  // pins queued
};

// Nets that the file gives one at a time, as whole blocks: each is written as
// soon as it ends. Per net: begin_net(), then in any order name_net() and
// add_pin() (any number of times; the last name counts), then end_net(), or
// discard_net() for a net that turns out to be no net (its pins stand on no
// net, and a later net may take them without a warning).
class BlockNets {
 public:
  // `input_bytes`: the input's size where it is known ahead
  // (ByteSource::size_hint()), else 0; memory is set aside for its pins.
  BlockNets(NetlistWriter& writer, common::Output& warnings, std::uint64_t input_bytes = 0);
  ~BlockNets();

  void begin_net();
  // The net's name as the file gives it, at `line`.
  void name_net(std::string_view raw, std::uint64_t line);
  // A pin of the net as the file gives it, at `line`.
  void add_pin(std::string_view component, std::string_view pin, std::uint64_t line);
  // Writes the net, unless it kept no pin.
  void end_net();
  void discard_net();

 private:
  struct Conflict {
    std::uint32_t pin;
    std::uint64_t line;
  };
  void warn(const Conflict& conflict);
  void place(const PinRegistry::Queued& queued);
  void place_queued();

  // The caller's word of each pin: the serial of the last net that warned.
  static constexpr std::size_t kWarnedIn = 0;

  NetlistWriter& writer_;
  PinRegistry registry_;
  std::vector<std::string> kept_names_;  // the name of each net that kept a pin
  // The net being read: its pins kept, and the pins that stay on earlier nets
  // while its name is still to come.
  std::vector<std::uint32_t> pins_;
  std::vector<Conflict> pending_;
  std::string name_;
  bool named_ = false;
  std::uint32_t serial_ = 0;  // nets begun
  std::string component_scratch_, pin_scratch_, name_scratch_;
  std::unique_ptr<ThreadedBlockNets> threaded_;  // where a crew does the rest
};

// Names of nets, numbered in the order in which they are first asked for.
// A name stays where it is while more are added, so that another thread
// may read it through a reference taken before.
class NetNames {
 public:
  // The number of `name`, a new one where it has none yet.
  std::uint32_t number_of(std::string_view name);
  const std::string& name(std::uint32_t number) const { return names_[number]; }
  std::size_t size() const { return names_.size(); }

 private:
  std::deque<std::string> names_;
  common::TextIndex index_;
  std::uint32_t recent_ = 0;  // files mostly give one net's names one after the other
};

// The nets of scattered records in the order in which they first keep a
// pin, each with the pins it keeps in the order they came (a Pin is what
// the caller finds a pin's texts by).
template <typename Pin>
class KeptNets {
 public:
  // Keeps `pin` on the net named `name`; the net's number.
  std::uint32_t keep(std::string_view name, const Pin& pin) {
    const std::uint32_t net = names_.number_of(name);
    if (net == first_.size()) {
      first_.push_back(kNone);
      last_.push_back(kNone);
      counts_.push_back(0);
    }
    keep_on(net, pin);
    return net;
  }
  // Keeps `pin` on net `net`, which keep() has numbered.
  void keep_on(std::uint32_t net, const Pin& pin) {
    ++counts_[net];
    const std::uint32_t kept = static_cast<std::uint32_t>(pins_.size());
    pins_.push_back(pin);
    next_.push_back(kNone);
    (last_[net] == kNone ? first_[net] : next_[last_[net]]) = kept;
    last_[net] = kept;
  }

  std::size_t size() const { return first_.size(); }
  std::uint32_t pins_of(std::uint32_t net) const { return counts_[net]; }
  const std::string& name(std::uint32_t net) const { return names_.name(net); }
  // Calls visit(pin) for each pin of `net`, in order.
  template <typename Visit>
  void for_each_pin(std::uint32_t net, const Visit& visit) const {
    for (std::uint32_t kept = first_[net]; kept != kNone; kept = next_[kept]) visit(pins_[kept]);
  }

 private:
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  NetNames names_;
  std::vector<std::uint32_t> first_, last_;  // per net: its first and last pin
  std::vector<std::uint32_t> counts_;        // and how many it keeps
  std::vector<Pin> pins_;
  std::vector<std::uint32_t> next_;  // per pin: the next of its net
};

// Nets whose pins the file gives one record at a time, in any order and
// mixed with those of other nets (IPC-D-356): the nets are written once the
// whole file has been read, by write_nets().
class ScatteredNets {
 public:
  // `input_bytes` as for BlockNets.
  ScatteredNets(NetlistWriter& writer, common::Output& warnings, std::uint64_t input_bytes = 0);
  ~ScatteredNets();

  // The pin (component, pin) on the net named `net`, all as the file gives
  // them at `line`.
  void add_pin(std::string_view net, std::string_view component, std::string_view pin,
               std::uint64_t line);

  void write_nets();

 private:
  void place(const PinRegistry::Queued& queued);
  void place_queued();

  // The caller's word of each pin: the run key's hash (made odd) of the
  // last net that warned, or 0.
  static constexpr std::size_t kWarned = 0;

  NetlistWriter& writer_;
  PinRegistry registry_;
  KeptNets<std::uint32_t> nets_;  // of the registry's pins
  std::string component_scratch_, pin_scratch_, name_scratch_;
  std::unique_ptr<ThreadedScatteredNets> threaded_;  // where a crew does the rest
};

}  // namespace linkport

#endif  // LINKPORT_NET_ASSEMBLY_H_
