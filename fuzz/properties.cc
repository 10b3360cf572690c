#include "fuzz/properties.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "fuzz/report_model.h"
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

// The comparison of `test` (test.net) with `reference` (ref.net), with what
// it wrote and how it ended.
Comparison run(std::string_view test, std::string_view reference,
               const linkdiff::ReaderSettings& settings, linkdiff::ComparisonOptions options) {
  common::ByteSource test_bytes(test);
  common::ByteSource reference_bytes(reference);
  common::Output report;
  Comparison comparison;
  try {
    comparison.entries = linkdiff::compare_netlists(
        {"test.net", &test_bytes}, {"ref.net", &reference_bytes}, settings, report, options);
  } catch (const common::Failure& failure) {
    comparison.failed = true;
    comparison.message = failure.message;
  }
  comparison.report = report.memory();
  return comparison;
}

// The same comparison with the report as JSON: it fails as the text run
// failed, writing nothing, or it completes and its document is one that
// holds the same entries as the text.
void check_json_twin(std::string_view test, std::string_view reference,
                     const linkdiff::ReaderSettings& settings, bool no_net_limit,
                     const Comparison& text) {
  const Comparison json =
      run(test, reference, settings, {linkdiff::ReportFormat::kJson, no_net_limit});
  require(json.failed == text.failed && json.message == text.message,
          "the JSON report's run does not fail as the text report's run does");
  if (json.failed) {
    require(json.report.empty(), "a failed run wrote some of its JSON report");
    return;
  }
  require(json.entries == text.entries, "the JSON report counts other entries than the text");
  std::string error;
  const std::optional<ReportEntries> from_text = read_text_report(text.report, &error);
  if (!from_text) {
    std::fprintf(stderr, "%s\n", error.c_str());
    finding("the text report cannot be read back");
  }
  const std::optional<ReportEntries> from_json = read_json_report(json.report, &error);
  if (!from_json) {
    std::fprintf(stderr, "%s\n", error.c_str());
    finding("the JSON report is not a valid report document");
  }
  error = difference(*from_text, *from_json);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    finding("the JSON report holds other entries than the text");
  }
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
                   const linkdiff::ReaderSettings& settings, bool no_net_limit) {
  Comparison comparison =
      run(test, reference, settings, {linkdiff::ReportFormat::kText, no_net_limit});
  if (comparison.failed) {
    require(comparison.message != "linkdiff: internal error\n",
            "the comparison left a net behind (internal error)");
  } else {
    check_report(comparison);
  }
  check_json_twin(test, reference, settings, no_net_limit, comparison);
  return comparison;
}

bool ran_out_of_nets(const Comparison& comparison) {
  const std::string_view message = comparison.message;
  const std::string_view too_many = ": too many networks\n";
  const bool too_many_networks =
      message.size() > too_many.size() && message.substr(message.size() - too_many.size()) == too_many;
  return comparison.failed &&
         (too_many_networks || message == "linkdiff: network table overflow\n");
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
