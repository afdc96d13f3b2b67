#include "programs/program_run.h"

namespace modbias {

int finish_report(std::string_view program, std::error_code report_failure,
                  const program_io& io) {
  const std::error_code failure = report_failure ? report_failure : io.close_output();
  if (!failure) {
    return 0;
  }
  write_output_failure(io.err, program, standard_output_name, failure);
  return 1;
}

}  // namespace modbias
