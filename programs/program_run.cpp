/*
 * Ends a program's report by passing its streams and close to finish_output, which decides the
 * status.
 */
#include "programs/program_run.h"

#include "console/checked_output.h"

namespace modbias {

int finish_report(std::string_view program, std::error_code report_failure,
                  const program_io& io) {
  return finish_output(program, standard_output_name, report_failure, io.close_output, io.err);
}

}  // namespace modbias
