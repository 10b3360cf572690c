#ifndef LINKPORT_NAME_INDEX_H_
#define LINKPORT_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_index.h"

namespace linkport {

// Numbers distinct byte strings 0, 1, 2, ... in the order in which they are
// first entered, and keeps one copy of each, one after the other in one
// block. They are found through a common::TextIndex, whose keyed hash no
// input can make collide, so lookups stay constant time on any input; memory
// grows with the strings entered, never with the lookups.
class NameIndex {
 public:
  struct Entered {
    std::uint32_t number;
    bool is_new;
  };

  // The number of `name`, entered with the next free number if it is new.
  // Throws std::bad_alloc when memory runs out, or when more than 2^32 - 2
  // strings would be held.
  Entered enter(std::string_view name);

  // The number of `name` if it was entered.
  std::optional<std::uint32_t> find(std::string_view name) const;

  // The string with number `number` (< size()); valid until the next enter().
  std::string_view name(std::uint32_t number) const {
    const Entry& entry = entries_[number];
    return std::string_view(bytes_.data() + entry.offset, entry.size);
  }

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::size_t offset;  // into bytes_
    std::size_t size;
  };
  auto text_of() const {
    return [this](std::size_t number) { return name(static_cast<std::uint32_t>(number)); };
  }

  std::string bytes_;  // every string entered, one after the other
  std::vector<Entry> entries_;
  common::TextIndex index_;
};

}  // namespace linkport

#endif  // LINKPORT_NAME_INDEX_H_
