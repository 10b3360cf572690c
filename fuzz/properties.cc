#include "fuzz/properties.h"

#include <cstdio>
#include <cstdlib>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "linkdiff/comparer.h"

namespace fuzz {

namespace {

// The report's texts, with the line ends that the report is written with.
std::string with_line_ends(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') {
      shown += common::kLineEnd;
    } else {
      shown += c;
    }
  }
  return shown;
}

const std::string kHeader = with_line_ends("Test file:  test.net\nRef. file:  ref.net\n\n");
const std::string kHeadings[] = {
    with_line_ends("Missing networks:\n"), with_line_ends("Extra networks:\n"),
    with_line_ends("Missing connections (opens):\n"),
    with_line_ends("Extra connections (shorts):\n")};

void require(bool condition, const char* what) {
  if (!condition) finding(what);
}

void check_report(const Comparison& comparison) {
  const std::string& text = comparison.report;
  require(text.compare(0, kHeader.size(), kHeader) == 0, "the report's header");
  std::size_t at = kHeader.size();
  for (const std::string& heading : kHeadings) {
    std::size_t found = text.find(heading, at);
    require(found != std::string::npos && text[found - 1] == '\n',
            "the report's four sections, in order");
    at = found + heading.size();
  }
  std::uint64_t lines = 0;
  for (char c : text) lines += c == '\n';
  require(lines == 7 + comparison.entries, "one report line per entry");
}

}  // namespace

void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

bool Comparison::test_file_failed() const {
  return failed && message.rfind("test.net: ", 0) == 0;
}

Comparison compare(std::string_view test, std::string_view reference,
                   const linkdiff::ReaderSettings& settings) {
  common::ByteSource test_bytes(test);
  common::ByteSource reference_bytes(reference);
  common::Output report;
  Comparison comparison;
  try {
    comparison.entries = linkdiff::compare_netlists({"test.net", &test_bytes},
                                                    {"ref.net", &reference_bytes}, settings, report);
  } catch (const common::Failure& failure) {
    comparison.failed = true;
    comparison.message = failure.message;
  }
  comparison.report = report.memory();
  if (comparison.failed) {
    require(comparison.message != "linkdiff: internal error\n",
            "the comparison left a net behind (internal error)");
  } else {
    check_report(comparison);
  }
  return comparison;
}

bool lists_nothing(const Comparison& comparison) {
  if (comparison.failed || comparison.entries != 0) return false;
  std::string empty = kHeader;
  for (const std::string& heading : kHeadings) empty += heading;
  return comparison.report == empty;
}

std::string with_dos_line_ends(std::string_view text) {
  std::string dos;
  dos.reserve(text.size() + text.size() / 8 + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) dos += '\r';
    dos += text[i];
  }
  if (dos.empty() || dos.back() != '\x1a') dos += '\x1a';
  return dos;
}

std::string read_as_dos_text(std::string_view text) {
  common::ByteSource source(text);
  std::string bytes;
  for (int c = source.get(); c != common::ByteSource::kEnd; c = source.get()) {
    bytes += static_cast<char>(c);
  }
  return bytes;
}

}  // namespace fuzz
