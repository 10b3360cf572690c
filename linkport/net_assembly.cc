#include "linkport/net_assembly.h"

#include <algorithm>
#include <cstring>

#include "common/text_hash.h"
#include "linkport/failures.h"
#include "linkport/text_fields.h"
#include "linkport/threaded_assembly.h"

namespace linkport {

namespace {

// `raw` cleaned as clean_field() cleans a field; copied into `scratch` only
// when it holds a blank.
std::string_view cleaned(std::string_view raw, std::string& scratch) {
  raw = trimmed(raw);
  bool has_blank = false;
  for (const char c : raw) has_blank = has_blank || is_blank(c);
  if (!has_blank) return raw;
  scratch.assign(raw);
  blanks_to_underscores(scratch.data());
  return scratch;
}

// Whether `text` may be written as a component or pin as it stands.
bool is_plain_part(std::string_view text) {
  if (text.empty() || text.size() > kMaxWidePartLength) return false;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 33 || byte > 126) return false;
  }
  return true;
}

}  // namespace

void end_net_named(NetlistWriter& writer, std::string_view name) {
  if (name.empty()) {
    writer.end_net_line();
  } else {
    writer.write_net_name(name);
  }
}

void write_two_nets_warning(common::Output& warnings, std::uint64_t line, std::string_view key,
                            std::string_view first, std::string_view other) {
  std::string text = "warning: line " + std::to_string(line) + ": pin ";
  text.append(key);
  text += " is on nets ";
  text.append(first);
  text += " and ";
  text.append(other);
  text += ", kept on the first\n";
  warnings.write(text);
  warnings.flush();
}

std::uint32_t NetNames::number_of(std::string_view name) {
  if (recent_ < names_.size() && names_[recent_] == name) return recent_;
  const std::size_t found =
      index_.find_or_add(name, names_.size(),
                         [this](std::size_t number) -> std::string_view { return names_[number]; });
  if (found == names_.size()) names_.emplace_back(name);
  recent_ = static_cast<std::uint32_t>(found);
  return recent_;
}

std::string_view checked_part(std::string_view raw, std::string& scratch, std::uint64_t line) {
  // Mostly the text needs no cleaning: a blank is no byte of a plain part.
  if (is_plain_part(raw)) return raw;
  const std::string_view text = cleaned(raw, scratch);
  if (!is_plain_part(text)) syntax_error(line);
  return text;
}

std::string_view checked_net_name(std::string_view raw, std::string& scratch,
                                  std::uint64_t line) {
  const std::string_view text = cleaned(raw, scratch);
  // A line feed would end the net's line in the middle of its name.
  if (text.size() > kMaxNameLength || text.find('\n') != std::string_view::npos) {
    syntax_error(line);
  }
  return text;
}

// Blanks, or the holes of a sparse file, may make up nearly all of an
// input, so what its pins need does not follow from its size: only the
// first kLargestSizedInput bytes count, and the records grow beyond them.
void reserve_pins(PinTable& table, std::uint64_t input_bytes, std::size_t shares) {
  const std::uint64_t sized_bytes = std::min(input_bytes, kLargestSizedInput) / shares;
  const std::uint64_t pins = sized_bytes / kMinPinBytes;
  if (pins != 0) {
    table.reserve(static_cast<std::size_t>(pins), static_cast<std::size_t>(sized_bytes));
  }
}

const PinRegistry::Queued* PinRegistry::queue(std::string_view component, std::string_view pin,
                                               std::uint64_t line, std::string_view net) {
  Queued& queued = ring_[(head_ + count_) % (kAhead + 1)];
  ++count_;
  std::memcpy(queued.key_bytes, component.data(), component.size());
  queued.key_bytes[component.size()] = ' ';
  std::memcpy(queued.key_bytes + component.size() + 1, pin.data(), pin.size());
  queued.component_size = static_cast<std::uint8_t>(component.size());
  queued.key_size = static_cast<std::uint8_t>(component.size() + 1 + pin.size());
  queued.hash = pins_.hash(queued.key());
  queued.keying = pins_.keying();
  queued.line = line;
  if (!net.empty() || !queued.net.empty()) queued.net.assign(net);
  pins_.prefetch(queued.hash);
  return count_ > kAhead ? dequeue() : nullptr;
}

const PinRegistry::Queued* PinRegistry::dequeue() {
  if (count_ == 0) return nullptr;
  const Queued* oldest = &ring_[head_];
  head_ = (head_ + 1) % (kAhead + 1);
  --count_;
  return oldest;
}

PinRegistry::Placed PinRegistry::place(const Queued& queued, std::uint32_t net) {
  // The table may have drawn a fresh key while the pin waited.
  const std::uint64_t hash =
      queued.keying == pins_.keying() ? queued.hash : pins_.hash(queued.key());
  const PinTable::Entered entered = pins_.enter(queued.key(), queued.component_size, hash);
  if (entered.is_new) settle(entered.pin, net);
  return {entered.pin, this->net(entered.pin), entered.is_new};
}

void PinRegistry::warn_two_nets(std::uint64_t line, std::uint32_t pin, std::string_view first,
                                std::string_view other) {
  write_two_nets_warning(warnings_, line, pins_.key(pin), first, other);
}

BlockNets::BlockNets(NetlistWriter& writer, common::Output& warnings, std::uint64_t input_bytes)
    : writer_(writer),
      registry_(warnings, 1),
      threaded_(crew_for<ThreadedBlockNets>(writer, warnings, input_bytes)) {
  if (!threaded_) registry_.reserve_for(input_bytes);
}

// The pins read before a failure still warn, as a crew lets them.
BlockNets::~BlockNets() {
  if (threaded_) return;
  try {
    place_queued();
  } catch (...) {
  }
}

void BlockNets::begin_net() {
  if (threaded_) return threaded_->begin_net();
  ++serial_;
  pins_.clear();
  pending_.clear();
  name_.clear();
  named_ = false;
}

void BlockNets::name_net(std::string_view raw, std::uint64_t line) {
  if (threaded_) return threaded_->name_net(checked_net_name(raw, name_scratch_, line));
  place_queued();
  name_.assign(checked_net_name(raw, name_scratch_, line));
  named_ = true;
  for (const Conflict& conflict : pending_) warn(conflict);
  pending_.clear();
}

void BlockNets::add_pin(std::string_view component, std::string_view pin, std::uint64_t line) {
  component = checked_part(component, component_scratch_, line);
  pin = checked_part(pin, pin_scratch_, line);
  if (threaded_) return threaded_->add_pin(component, pin, line);
  if (const PinRegistry::Queued* queued = registry_.queue(component, pin, line, {})) {
    place(*queued);
  }
}

void BlockNets::place_queued() {
  while (const PinRegistry::Queued* queued = registry_.dequeue()) place(*queued);
}

void BlockNets::place(const PinRegistry::Queued& queued) {
  const std::uint64_t line = queued.line;
  // The net's number among those that kept a pin (once it keeps this one).
  const std::uint32_t net =
      static_cast<std::uint32_t>(pins_.empty() ? kept_names_.size() : kept_names_.size() - 1);
  const PinRegistry::Placed placed = registry_.place(queued, net);
  if (placed.is_new || placed.net == PinRegistry::kNoNet) {
    if (!placed.is_new) registry_.settle(placed.pin, net);
    if (pins_.empty()) kept_names_.emplace_back();
    pins_.push_back(placed.pin);
    return;
  }
  // Kept on this net already, or already reported against it.
  std::uint32_t& warned_in = registry_.word(placed.pin, kWarnedIn);
  if ((!pins_.empty() && placed.net == net) || warned_in == serial_) return;
  warned_in = serial_;
  const Conflict conflict = {placed.pin, line};
  if (named_) {
    warn(conflict);
  } else {
    pending_.push_back(conflict);
  }
}

void BlockNets::warn(const Conflict& conflict) {
  registry_.warn_two_nets(conflict.line, conflict.pin, kept_names_[registry_.net(conflict.pin)],
                          name_);
}

void BlockNets::end_net() {
  if (threaded_) return threaded_->end_net();
  place_queued();
  if (pins_.empty()) return;
  // A net whose name never came is a net without a name.
  for (const Conflict& conflict : pending_) warn(conflict);
  pending_.clear();
  kept_names_.back() = name_;
  for (const std::uint32_t pin : pins_) {
    writer_.write_pair(registry_.component(pin), registry_.pin(pin));
  }
  end_net_named(writer_, name_);
  pins_.clear();
}

void BlockNets::discard_net() {
  if (threaded_) return threaded_->discard_net();
  place_queued();
  for (const std::uint32_t pin : pins_) registry_.settle(pin, PinRegistry::kNoNet);
  if (!pins_.empty()) kept_names_.pop_back();
  pins_.clear();
  pending_.clear();
}

ScatteredNets::ScatteredNets(NetlistWriter& writer, common::Output& warnings,
                             std::uint64_t input_bytes)
    : writer_(writer),
      registry_(warnings, 1),
      threaded_(crew_for<ThreadedScatteredNets>(writer, warnings, input_bytes)) {
  if (!threaded_) registry_.reserve_for(input_bytes);
}

ScatteredNets::~ScatteredNets() {
  if (threaded_) return;
  try {
    place_queued();
  } catch (...) {
  }
}

void ScatteredNets::add_pin(std::string_view net, std::string_view component,
                            std::string_view pin, std::uint64_t line) {
  net = checked_net_name(net, name_scratch_, line);
  component = checked_part(component, component_scratch_, line);
  pin = checked_part(pin, pin_scratch_, line);
  if (threaded_) return threaded_->add_pin(net, component, pin, line);
  if (const PinRegistry::Queued* queued = registry_.queue(component, pin, line, net)) {
    place(*queued);
  }
}

void ScatteredNets::place(const PinRegistry::Queued& queued) {
  const std::string_view net = queued.net;
  const PinRegistry::Placed placed = registry_.place(queued, PinRegistry::kNoNet);
  if (placed.is_new) {
    registry_.settle(placed.pin, nets_.keep(net, placed.pin));
    return;
  }
  const std::string_view first = nets_.name(placed.net);
  if (first == net) return;
  const std::uint32_t tag =
      static_cast<std::uint32_t>(common::hash_text(net, common::run_hash_key())) | 1;
  std::uint32_t& warned = registry_.word(placed.pin, kWarned);
  if (warned == tag) return;
  warned = tag;
  registry_.warn_two_nets(queued.line, placed.pin, first, net);
}

void ScatteredNets::place_queued() {
  while (const PinRegistry::Queued* queued = registry_.dequeue()) place(*queued);
}

void ScatteredNets::write_nets() {
  if (threaded_) return threaded_->write_nets();
  place_queued();
  for (std::uint32_t net = 0; net < nets_.size(); ++net) {
    nets_.for_each_pin(net, [this](std::uint32_t pin) {
      writer_.write_pair(registry_.component(pin), registry_.pin(pin));
    });
    end_net_named(writer_, nets_.name(net));
  }
}

}  // namespace linkport
