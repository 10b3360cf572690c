#include "linkport/name_index.h"

#include <limits>
#include <new>

namespace linkport {

NameIndex::Entered NameIndex::enter(std::string_view name) {
  const std::size_t next = entries_.size();
  if (next >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
  const std::size_t found = index_.find_or_add(name, next, text_of());
  if (found != next) return {static_cast<std::uint32_t>(found), false};
  entries_.push_back({bytes_.size(), name.size()});
  bytes_.append(name);
  return {static_cast<std::uint32_t>(next), true};
}

std::optional<std::uint32_t> NameIndex::find(std::string_view name) const {
  const std::size_t found = index_.find(name, text_of());
  if (found == common::TextIndex::kAbsent) return std::nullopt;
  return static_cast<std::uint32_t>(found);
}

}  // namespace linkport
