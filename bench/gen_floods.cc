// gen_floods: writes inputs built to flood the hash tables of the programs as
// they were before their hashes were keyed, and ordinary inputs of the same
// size beside them, to time how each program copes with both.
//
//   gen_floods pairs N FILE [ordinary]
//       a native netlist of one net: N pairs "X <8 bytes>" whose pair hashes
//       under the comparer's former unkeyed hash shared their low 32 bits
//       (the bits that placed them in its pair index); compare the file with
//       a copy of itself
//   gen_floods pinlist N FILE [ordinary]
//       a FutureNet pin list of one symbol with N pins, each on a net of its
//       own, whose 8-character names' hashes under the converter's former
//       net table hash shared their top 20 bits
//
// With "ordinary", the same layout with texts drawn at random. Both former
// hashes were bijections on 8-byte texts, so they run backwards: the
// generator picks hashes with the shared bits and inverts them, keeping the
// texts whose bytes are all allowed. The output is fixed by the arguments.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/prng.h"

namespace {

// The inverse of an odd number modulo 2^64.
std::uint64_t inverse(std::uint64_t odd) {
  std::uint64_t x = odd;  // right in 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return x;
}

// The x for which x ^ (x >> shift) is y.
std::uint64_t unshift(std::uint64_t y, int shift) {
  std::uint64_t x = y;
  for (int done = shift; done < 64; done += shift) x = y ^ (x >> shift);
  return x;
}

std::string text_of(std::uint64_t word) {
  std::string text(8, ' ');
  for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(word >> (8 * i));
  return text;
}

// The comparer's former hash of a text of one byte, and of 8 bytes
// backwards.
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15u;
constexpr std::uint64_t kTextMultiplier = 0xd6e8feb86659fd93u;
std::uint64_t old_byte_hash(unsigned char byte) { return (kGolden * 2 ^ byte) * kTextMultiplier; }
// Its former pair hash, and the pin hash that gives `pair` for the
// component hash `component`.
constexpr std::uint64_t kFinal1 = 0xff51afd7ed558ccdu, kFinal2 = 0xc4ceb9fe1a85ec53u;
std::uint64_t pin_hash_for(std::uint64_t component, std::uint64_t pair) {
  std::uint64_t h = unshift(pair, 33) * inverse(kFinal2);
  h = unshift(h, 33) * inverse(kFinal1);
  h = unshift(h, 33);
  const std::uint64_t mixed = (h - (component ^ (component >> 29))) * inverse(kGolden);
  return unshift(mixed, 31);
}
std::uint64_t word_for_text_hash(std::uint64_t hash) {
  return (unshift(hash, 32) * inverse(kTextMultiplier)) ^ (kGolden * 9);
}

// The converter's former net table hash of an 8-byte text, backwards.
constexpr std::uint64_t kNetMultiplier = 0x9E3779B97F4A7C15ULL;
std::uint64_t word_for_net_hash(std::uint64_t hash) {
  const std::uint64_t h = unshift(hash * inverse(kNetMultiplier), 29);
  return (h * inverse(kNetMultiplier)) ^ (8 * kNetMultiplier);
}

bool allowed(const std::string& text, bool in_pinlist) {
  for (const char c : text) {
    if (c < 33 || c > 126 || c == '\\') return false;
    if (in_pinlist && (c == ',' || c == '"' || c == '(' || c == ')' || c == '#')) return false;
  }
  return true;
}

// N distinct texts: flooding ones, or ordinary ones drawn at random.
std::vector<std::string> make_texts(bool pairs, std::uint64_t n, bool ordinary) {
  bench::Prng prng(pairs ? 1 : 2);
  std::vector<std::string> texts;
  std::unordered_set<std::string> made;
  const std::uint64_t component = old_byte_hash('X');
  const std::uint64_t shared = prng.next();
  while (texts.size() < n) {
    std::uint64_t word;
    const std::uint64_t r = prng.next();
    if (ordinary) {
      word = r;
    } else if (pairs) {
      word = word_for_text_hash(pin_hash_for(component, (r << 32) | (shared & 0xffffffffu)));
    } else {
      word = word_for_net_hash((shared & ~(~std::uint64_t{0} >> 20)) | (r >> 20));
    }
    std::string text = text_of(word);
    if (ordinary) {
      for (char& c : text) c = static_cast<char>('A' + static_cast<unsigned char>(c) % 26);
    }
    if (allowed(text, !pairs) && made.insert(text).second) texts.push_back(text);
  }
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc >= 4 ? argv[1] : "";
  const bool ordinary = argc == 5 && std::string(argv[4]) == "ordinary";
  if ((kind != "pairs" && kind != "pinlist") || (argc == 5 && !ordinary) || argc > 5) {
    std::fputs("usage: gen_floods pairs|pinlist N FILE [ordinary]\n", stderr);
    return 1;
  }
  const std::uint64_t n = std::stoull(argv[2]);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  const bool pairs = kind == "pairs";
  std::string bytes = pairs ? "" : "PINLIST,2\n(DRAWING,D,1-1\n(SYM,1\nDATA,2,U1\n";
  std::uint64_t pin = 0;
  for (const std::string& text : make_texts(pairs, n, ordinary)) {
    if (pairs) {
      bytes += "X " + text + " ";
    } else {
      bytes += "PIN,,";
      bytes += text;
      bytes += ",1-1,5,23," + std::to_string(++pin) + "\n";
    }
  }
  bytes += pairs ? "\n" : ")\n)\n";
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
