#ifndef BENCH_PRNG_H_
#define BENCH_PRNG_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bench {

// splitmix64: a small generator whose sequence is fixed by its seed on every
// platform and library, so that the benchmark inputs are the same bytes
// wherever they are generated. (The standard distributions are not: their
// output may differ between library versions.)
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A number in [0, n), n > 0. The modulo bias is far below anything a
  // benchmark input could show.
  std::uint64_t below(std::uint64_t n) { return next() % n; }

  // A number in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

  // Fisher-Yates, driven by this generator.
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace bench

#endif  // BENCH_PRNG_H_
