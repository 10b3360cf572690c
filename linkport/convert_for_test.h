#ifndef LINKPORT_CONVERT_FOR_TEST_H_
#define LINKPORT_CONVERT_FOR_TEST_H_

#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "linkport/convert.h"
#include "linkport/line_ends_for_test.h"

namespace linkport {

// What a conversion gave, for tests to compare whole.
struct ConvertResult {
  std::string output;    // line ends shown as "\n"
  std::string warnings;  // as written
  std::string error;     // the failure's message, empty when none
};

inline ConvertResult convert_for_test(InputFormat format, common::ByteSource& in) {
  common::Output out;
  common::Output warnings;
  ConvertResult result;
  try {
    convert(format, in, out, warnings);
  } catch (const common::Failure& failure) {
    result.error = failure.message;
  }
  result.output = with_line_feeds(out.memory());
  result.warnings = warnings.memory();
  return result;
}

inline ConvertResult convert_for_test(InputFormat format, std::string_view input) {
  common::ByteSource in(input);
  return convert_for_test(format, in);
}

}  // namespace linkport

#endif  // LINKPORT_CONVERT_FOR_TEST_H_
