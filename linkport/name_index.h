#ifndef LINKPORT_NAME_INDEX_H_
#define LINKPORT_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkport {

// Numbers distinct byte strings 0, 1, 2, ... in the order in which they are
// first entered, and keeps one copy of each. The strings are spread over an
// open-addressed table by the keyed hash, so that no input can be made to
// collide them and lookups stay constant time on any input; memory grows
// with the strings entered, never with the lookups.
class NameIndex {
 public:
  struct Entered {
    std::uint32_t number;
    bool is_new;
  };

  // The number of `name`, entered with the next free number if it is new.
  // Throws std::bad_alloc when memory runs out, or when more than 2^32 - 1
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

  // The keyed hash by which names are spread over the table.
  static std::uint64_t hash(std::string_view name);

 private:
  struct Entry {
    std::uint64_t hash;
    std::size_t offset;  // into bytes_
    std::uint32_t size;
  };
  static constexpr std::uint32_t kEmpty = 0;  // slots hold number + 1

  void grow();

  std::string bytes_;  // every string entered, one after the other
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // a power of two, at most half full
};

}  // namespace linkport

#endif  // LINKPORT_NAME_INDEX_H_
