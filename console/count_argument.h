#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace modbias {

// A count given on a tool's command line: decimal digits alone (no sign, space or base
// prefix), from `least` to `most`; nothing for anything else.
inline std::optional<std::uint64_t> count_argument(std::string_view text, std::uint64_t least,
                                                   std::uint64_t most) {
  std::uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

// Why `text` was refused as the count NAME: "SEEDS 0 is not a count from 1 to 1000000".
inline std::string not_a_count(std::string_view name, std::string_view text,
                               std::uint64_t least, std::uint64_t most) {
  return std::string(name) + ' ' + std::string(text) + " is not a count from " +
         std::to_string(least) + " to " + std::to_string(most);
}

}  // namespace modbias
