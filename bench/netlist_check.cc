#include "bench/netlist_check.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "common/byte_source.h"
#include "common/program_run.h"

namespace bench {

namespace {

constexpr std::uint64_t kMaxToken = 129;
constexpr std::uint64_t kMaxNets = 1999;

// Groups of nets of one side that the opens pass has merged, each known by
// the number of the net that was kept.
class MergedNets {
 public:
  explicit MergedNets(std::vector<std::uint64_t> sizes) : size_(std::move(sizes)) {
    parent_.resize(size_.size());
    std::iota(parent_.begin(), parent_.end(), 0);
  }

  std::size_t find(std::size_t n) {
    while (parent_[n] != n) {
      parent_[n] = parent_[parent_[n]];
      n = parent_[n];
    }
    return n;
  }

  // Merges group `absorbed` into group `kept`, both found by find().
  void merge(std::size_t kept, std::size_t absorbed) {
    parent_[absorbed] = kept;
    size_[kept] += size_[absorbed];
  }

  std::uint64_t size(std::size_t group) const { return size_[group]; }

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::uint64_t> size_;
};

}  // namespace

void NetlistChecker::load(int side, std::string_view text, const std::string& label) {
  common::ByteSource source(text);
  load_source(side, source, label);
}

void NetlistChecker::load_file(int side, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw common::Failure(path + ": cannot open file\n");
  common::ByteSource source(file);
  try {
    load_source(side, source, path);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  bool failed = source.read_failed();
  std::fclose(file);
  if (failed) throw common::Failure(path + ": read error\n");
}

void NetlistChecker::load_source(int side, common::ByteSource& source, const std::string& label) {
  Side& s = sides_[side];
  s = Side{};
  net_of_[side].clear();
  std::unordered_map<std::string, std::uint64_t> component_pins;

  std::uint64_t line = 1;
  std::uint64_t column = 0;
  std::string token;
  std::string first;  // the first token of a pair, waiting for its second
  bool have_first = false;
  std::vector<std::uint32_t> pairs;
  auto fail = [&](const std::string& why) {
    throw common::Failure(label + ": " + why + " at line " + std::to_string(line) + "\n");
  };
  auto end_token = [&]() {
    if (token.empty()) return;
    s.stats.longest_token = std::max<std::uint64_t>(s.stats.longest_token, token.size());
    if (token.size() > kMaxToken) fail("token of more than 129 characters");
    if (!have_first) {
      first.swap(token);
      have_first = true;
    } else {
      if (line > kMaxNets && !no_net_limit_) fail("pair past line 1999");
      std::uint32_t id = static_cast<std::uint32_t>(pair_ids_.size());
      auto inserted = pair_ids_.emplace(first + ' ' + token, id);
      id = inserted.first->second;
      if (net_of_[side].size() <= id) net_of_[side].resize(id + 1, 0);
      if (net_of_[side][id] != 0) fail("duplicate pair " + first + " " + token);
      net_of_[side][id] = static_cast<std::uint32_t>(line);
      pairs.push_back(id);
      ++component_pins[first];
      have_first = false;
    }
    token.clear();
  };
  auto end_line = [&]() {
    end_token();
    have_first = false;  // an odd last token is the net's name
    if (!pairs.empty()) {
      ++s.stats.nets;
      s.stats.pairs += pairs.size();
      s.stats.largest_net = std::max<std::uint64_t>(s.stats.largest_net, pairs.size());
      if (s.nets.size() < line) s.nets.resize(line);
      s.nets[line - 1].swap(pairs);
      pairs.clear();
    }
  };
  auto end_physical_line = [&]() {
    s.stats.longest_physical_line = std::max(s.stats.longest_physical_line, column);
    column = 0;
  };

  for (int c = source.get(); c != common::ByteSource::kEnd; c = source.get()) {
    if (c == '\\') {
      int after = source.get();
      if (after == '\n') {  // a continuation: the logical line goes on
        ++column;
        end_physical_line();
        continue;
      }
      ++column;
      token.push_back('\\');
      c = after;
      if (c == common::ByteSource::kEnd) break;
      if (c == '\\') fail("backslash pair");  // never written; keeps this loop simple
    }
    if (c == '\n') {
      end_line();
      end_physical_line();
      ++s.stats.line_ends;
      ++line;
      continue;
    }
    ++column;
    if (c == ' ' || c == '\t') {
      end_token();
    } else if (c >= 33 && c <= 126) {
      token.push_back(static_cast<char>(c));
    } else {
      fail("unexpected byte " + std::to_string(c));
    }
  }
  end_line();
  end_physical_line();
  s.stats.components = component_pins.size();
  for (const auto& entry : component_pins) {
    s.stats.largest_component = std::max(s.stats.largest_component, entry.second);
  }
}

PairStats NetlistChecker::compare() const {
  PairStats r;
  r.test = sides_[0].stats;
  r.ref = sides_[1].stats;
  const auto& test = sides_[0].nets;
  const auto& ref = sides_[1].nets;
  auto lines = [](const std::vector<std::vector<std::uint32_t>>& nets) { return nets.size(); };

  // Which nets the first passes take out: equal pairs, and nets of which
  // the other file has no pin.
  std::vector<bool> test_out(lines(test) + 1, false);
  std::vector<bool> ref_out(lines(ref) + 1, false);
  for (std::size_t i = 1; i <= lines(test); ++i) {
    const auto& pins = test[i - 1];
    if (pins.empty()) continue;
    std::uint32_t n = net_of(1, pins.front());
    bool equal = n != 0 && ref[n - 1].size() == pins.size() &&
                 std::all_of(pins.begin(), pins.end(), [&](std::uint32_t id) { return net_of(1, id) == n; });
    if (equal) {
      test_out[i] = ref_out[n] = true;
      ++r.equal_nets;
    }
  }
  auto one_sided = [&](int side, const std::vector<std::vector<std::uint32_t>>& nets,
                       std::vector<bool>& out, std::uint64_t& count) {
    for (std::size_t i = 1; i <= nets.size(); ++i) {
      const auto& pins = nets[i - 1];
      if (pins.empty() || out[i]) continue;
      if (std::none_of(pins.begin(), pins.end(), [&](std::uint32_t id) { return net_of(1 - side, id) != 0; })) {
        out[i] = true;
        ++count;
      }
    }
  };
  one_sided(1, ref, ref_out, r.missing);
  one_sided(0, test, test_out, r.extra);

  // The remaining test nets, and a single-pin test net for every pin of a
  // remaining reference net that the test file lacks: the nets the opens
  // pass merges. Their sizes start as their pin counts.
  std::vector<std::uint64_t> sizes(lines(test) + 1, 0);
  std::uint64_t ref_nets_left = 0;
  for (std::size_t i = 1; i <= lines(test); ++i) {
    if (test_out[i]) continue;
    sizes[i] = test[i - 1].size();
    for (std::uint32_t id : test[i - 1]) {
      if (net_of(1, id) == 0) ++r.new_ref_nets;
    }
  }
  std::vector<std::size_t> single_net(pair_ids_.size(), 0);  // pair id -> its single-pin test net
  for (std::size_t n = 1; n <= lines(ref); ++n) {
    if (ref_out[n] || ref[n - 1].empty()) continue;
    ++ref_nets_left;
    for (std::uint32_t id : ref[n - 1]) {
      if (net_of(0, id) == 0) {
        single_net[id] = sizes.size();
        sizes.push_back(1);
        ++r.new_test_nets;
      }
    }
  }
  auto fits = [](const FileStats& s, std::uint64_t added) { return 1 + s.line_ends + added <= kMaxNets; };
  if (!no_net_limit_ && (!fits(r.test, r.new_test_nets) || !fits(r.ref, r.new_ref_nets))) {
    throw common::Failure("gen_netlists: the comparer's single-pin nets would overflow its net table\n");
  }
  std::uint64_t test_nets_left = 0;
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    if (sizes[i] != 0) ++test_nets_left;
  }

  // The opens pass walks each remaining reference net from its last pair to
  // its first and merges every test net it meets into the one of its first
  // record.
  MergedNets merged(sizes);
  for (std::size_t n = 1; n <= lines(ref); ++n) {
    if (ref_out[n] || ref[n - 1].empty()) continue;
    const auto& pins = ref[n - 1];
    auto test_net = [&](std::uint32_t id) {
      std::uint32_t t = net_of(0, id);
      return merged.find(t != 0 ? t : single_net[id]);
    };
    std::size_t kept = test_net(pins.back());
    for (auto it = pins.rbegin() + 1; it != pins.rend(); ++it) {
      std::size_t absorbed = test_net(*it);
      if (absorbed == kept) continue;
      ++r.opens;
      r.renumbered_records += merged.size(absorbed);
      r.kept_records_walked += merged.size(kept);
      merged.merge(kept, absorbed);
    }
  }
  // After it every group of merged test nets lies on whole reference nets,
  // and the shorts pass merges the reference nets of each group into one.
  std::uint64_t groups = test_nets_left - r.opens;
  r.shorts = ref_nets_left + r.new_ref_nets - groups;

  auto most_touched = [&](int side, const std::vector<std::vector<std::uint32_t>>& nets,
                          std::size_t other_lines) {
    std::vector<std::size_t> seen(other_lines + 1, 0);
    std::uint64_t most = 0;
    for (std::size_t i = 1; i <= nets.size(); ++i) {
      std::uint64_t touched = 0;
      for (std::uint32_t id : nets[i - 1]) {
        std::uint32_t o = net_of(1 - side, id);
        if (o != 0 && seen[o] != i) {
          seen[o] = i;
          ++touched;
        }
      }
      most = std::max(most, touched);
    }
    return most;
  };
  r.most_test_nets_on_a_ref_net = most_touched(1, ref, lines(test));
  r.most_ref_nets_on_a_test_net = most_touched(0, test, lines(ref));
  return r;
}

}  // namespace bench
