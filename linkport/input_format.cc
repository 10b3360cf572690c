#include "linkport/input_format.h"

#include <cstddef>

namespace linkport {

std::optional<InputFormat> format_of_letter(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  for (const FormatOption& option : kFormatOptions) {
    if (option.letter == letter) return option.format;
  }
  return std::nullopt;
}

bool keeps_pins_once(InputFormat format) {
  for (const FormatOption& option : kFormatOptions) {
    if (option.format == format) return option.pins_once;
  }
  return false;
}

std::string format_letters_listed() {
  std::string listed;
  std::size_t count = 0;
  for (const FormatOption& option : kFormatOptions) {
    if (option.format != InputFormat::kDetect) ++count;
  }
  std::size_t done = 0;
  for (const FormatOption& option : kFormatOptions) {
    if (option.format == InputFormat::kDetect) continue;
    if (done > 0) listed += done + 1 == count ? " or " : ", ";
    listed += '-';
    listed += option.letter;
    ++done;
  }
  return listed;
}

}  // namespace linkport
