/*
 * Prepares the standard streams, runs the converter on them and closes standard output last, so
 * that close decides the exit status.
 */
#include "common/main_support.h"
#include "linkport/driver.h"
#include "linkport/failures.h"

int main(int argc, char** argv) {
  if (!common::occupy_closed_standard_descriptors()) return 1;
  common::use_binary_standard_streams();
  int status = linkport::run(common::arguments(argc, argv), {stdin, stdout, stderr});
  return common::close_standard_output(status, linkport::kWriteErrorMessage);
}
