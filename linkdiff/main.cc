/*
 * Readies the standard streams before the comparer runs, then passes its status through the
 * closing of standard output.
 */
#include "common/main_support.h"
#include "linkdiff/driver.h"

int main(int argc, char** argv) {
  if (!common::occupy_closed_standard_descriptors()) return 1;
  common::use_binary_standard_streams();
  int status = linkdiff::run(common::arguments(argc, argv), {stdin, stdout, stderr});
  return common::close_standard_output(status, linkdiff::kReportWriteError);
}
