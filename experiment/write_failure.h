#pragma once

#include <cerrno>
#include <system_error>

// Why a write to a stream that has gone bad failed: what the failing write left in errno
// (cleared before it), or the stream's own error where it left nothing.
inline std::error_code write_failure() {
  const int error = errno;
  return error != 0 ? std::error_code(error, std::generic_category())
                    : std::make_error_code(std::io_errc::stream);
}
