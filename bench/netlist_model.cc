#include "bench/netlist_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/program_run.h"

namespace bench {

namespace {

constexpr std::string_view kGridRows = "ABCDEFGHJKLMNPRTUVWY";

std::uint32_t grid_columns(std::uint32_t pin_count) {
  auto columns = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(pin_count))));
  return columns == 0 ? 1 : columns;
}

}  // namespace

std::string pin_label(const Component& component, std::uint32_t pin) {
  if (component.style == PinStyle::kNumbered) return std::to_string(pin + 1);
  std::uint32_t columns = grid_columns(component.pin_count);
  std::uint32_t row = pin / columns;
  std::string label;
  if (row >= kGridRows.size()) label.push_back(kGridRows[row / kGridRows.size() - 1]);
  label.push_back(kGridRows[row % kGridRows.size()]);
  label += std::to_string(pin % columns + 1);
  return label;
}

void NativeLineWriter::continue_line_if(std::size_t width) {
  if (wrap_column_ > 0 && line_has_pairs_ &&
      column_ + width + 2 > static_cast<std::size_t>(wrap_column_)) {
    out_.write(" \\");
    out_.write(line_end_);
    out_.write("  ");
    column_ = 2;
    line_has_pairs_ = false;
  }
}

void NativeLineWriter::pair(std::string_view component, std::string_view pin) {
  std::size_t width = component.size() + 1 + pin.size();
  continue_line_if(width + 2);
  if (line_has_pairs_) {
    out_.write("  ");
    column_ += 2;
  }
  out_.write(component);
  out_.put(' ');
  out_.write(pin);
  column_ += width;
  line_has_pairs_ = true;
}

void NativeLineWriter::end(std::string_view name) {
  if (!name.empty()) {
    continue_line_if(name.size() + 2);
    out_.write("  ");
    out_.write(name);
  }
  out_.write(line_end_);
  column_ = 0;
  line_has_pairs_ = false;
}

void write_native(const std::vector<Component>& components, const Netlist& nets,
                  const NativeStyle& style, common::Output& out) {
  NativeLineWriter line(out, style.line_end, style.wrap_column);
  for (const Net& net : nets) {
    for (const Pair& p : net.pairs) {
      const Component& c = components[p.component];
      line.pair(c.name, pin_label(c, p.pin));
    }
    line.end(net.name);
  }
}

std::vector<std::size_t> sizes_from_weights(std::size_t total, const std::vector<double>& weights,
                                            std::size_t least) {
  if (weights.empty() || total < least * weights.size()) {
    throw common::Failure("gen_netlists: too few pins for the shape's nets\n");
  }
  double sum = 0;
  for (double w : weights) sum += w;
  std::vector<std::size_t> sizes;
  std::size_t given = 0;
  for (double w : weights) {
    auto size = static_cast<std::size_t>(static_cast<double>(total) * w / sum);
    sizes.push_back(std::max(size, least));
    given += sizes.back();
  }
  // Settle the rounding on the largest nets.
  while (given != total) {
    auto largest = std::max_element(sizes.begin(), sizes.end());
    if (given < total) {
      *largest += total - given;
      given = total;
    } else {
      std::size_t cut = std::min(given - total, *largest - least);
      *largest -= cut;
      given -= cut;
    }
  }
  return sizes;
}

std::vector<double> board_net_weights(const std::vector<double>& shares, std::size_t count,
                                      Prng& rng) {
  std::vector<double> weights = shares;
  double signal_share = 1.0;
  for (double share : shares) signal_share -= share;
  std::vector<double> signal;
  double signal_sum = 0;
  for (std::size_t i = shares.size(); i < count; ++i) {
    signal.push_back(1.0 / (0.05 + rng.unit()));
    signal_sum += signal.back();
  }
  for (double w : signal) weights.push_back(w / signal_sum * signal_share);
  return weights;
}

std::FILE* create_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw common::Failure(path + ": cannot create file\n");
  return file;
}

void finish_file(common::Output& out, std::FILE* file, const std::string& path) {
  bool ok = out.flush();
  if (std::fclose(file) != 0) ok = false;
  if (!ok) throw common::Failure(path + ": error writing file\n");
}
std::string native_text(const std::vector<Component>& components, const Netlist& nets,
                        const NativeStyle& style) {
  common::Output out;
  write_native(components, nets, style, out);
  return out.memory();
}

void write_native_file(const std::vector<Component>& components, const Netlist& nets,
                       const NativeStyle& style, const std::string& path) {
  std::FILE* file = create_file(path);
  common::Output out(file);
  write_native(components, nets, style, out);
  finish_file(out, file, path);
}

}  // namespace bench
