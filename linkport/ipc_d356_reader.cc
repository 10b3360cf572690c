#include "linkport/ipc_d356_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_index.h"
#include "linkport/failures.h"
#include "linkport/net_assembly.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// The columns `first` to `last` (from 1) of `line`, without outer blanks.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  return trimmed(line.substr(first - 1, last - first + 1));
}

class IpcD356Reader {
 public:
  IpcD356Reader(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings)
      : in_(in), nets_(writer, warnings, in.size_hint()) {}

  void run() {
    std::string_view line;
    while (read_text_line_view(in_, spare_, line)) {
      ++line_number_;
      if (starts_with(line, "999")) break;
      if (starts_with(line, "317") || starts_with(line, "327")) {
        test_record(line);
      } else if (starts_with(line, "P")) {
        parameter(line);
      }
    }
    nets_.write_nets();
  }

 private:
  // The text of each declared net field, for aliases_.
  auto keyword_of() const {
    return [this](std::size_t alias) -> std::string_view { return keywords_[alias]; };
  }

  void test_record(std::string_view line) {
    if (line.size() < 31) syntax_error(line_number_);
    std::string_view net = columns(line, 4, 17);
    const std::string_view component = columns(line, 21, 26);
    const std::string_view pin = columns(line, 28, 31);
    if (net.empty() || net == "N/C") return;
    if (component.empty() || component == "VIA" || pin.empty()) return;
    const std::size_t alias = aliases_.find(net, keyword_of());
    if (alias != common::TextIndex::kAbsent) net = long_names_[alias];
    nets_.add_pin(net, component, pin, line_number_);
  }

  // "P  NNAME1     A NET NAME TOO LONG FOR THE NET FIELD".
  void parameter(std::string_view line) {
    std::string_view rest = line.substr(1);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    const std::string_view keyword = rest.substr(0, end);
    if (!starts_with(keyword, "NNAME") || keyword.size() == 5) return;
    const std::string_view name = checked_net_name(rest.substr(end), name_scratch_, line_number_);
    const std::size_t alias = aliases_.find_or_add(keyword, keywords_.size(), keyword_of());
    if (alias == keywords_.size()) {
      keywords_.emplace_back(keyword);
      long_names_.emplace_back(name);
    } else {
      long_names_[alias].assign(name);
    }
  }

  common::ByteSource& in_;
  ScatteredNets nets_;
  std::vector<std::string> keywords_;    // the net fields NNAME<n> declared
  common::TextIndex aliases_;            // finds them
  std::vector<std::string> long_names_;  // the name that each stands for
  std::string spare_;
  std::string name_scratch_;
  std::uint64_t line_number_ = 0;
};

}  // namespace

void read_ipc_d356(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  IpcD356Reader(in, writer, warnings).run();
}

}  // namespace linkport
