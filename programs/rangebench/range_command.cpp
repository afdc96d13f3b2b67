/*
 * Reads rangebench's arguments into a range_request, or into one sentence saying why they are
 * refused, and builds the help text. The standalone options are looked for first; then one pass
 * takes options with their values and the RANGE in any order, stopping at the first fault. Rules
 * that join two arguments, such as a RANGE fitting its source, are checked after that pass, when
 * both are known. Numbers all go through read_digits, so signs, blanks and hexadecimal are refused
 * everywhere alike.
 */
#include "programs/rangebench/range_command.h"

#include <bit>
#include <charconv>
#include <limits>
#include <system_error>

#include "console/command_line.h"

namespace modbias {

namespace {

// The widest counts hold ranges below 2^widest_raw_bits.
constexpr std::uint64_t largest_range = widest_raw_bits == 64
                                            ? std::numeric_limits<std::uint64_t>::max()
                                            : (std::uint64_t{1} << (widest_raw_bits % 64)) - 1;

// Decimal digits alone, as count_argument reads them, told apart from a number past 2^64 - 1.
enum class digits_reading { number, not_digits, too_large };

// The text is checked for digits first because from_chars would also stop quietly at a trailing
// letter. After that check only overflow can fail: 18446744073709551616 is too_large, while "-1",
// "1e6" and an empty text are not_digits. The value is meaningful only with number.
digits_reading read_digits(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return digits_reading::not_digits;
  }
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && stop == text.data() + text.size() ? digits_reading::number
                                                                   : digits_reading::too_large;
}

// An option's count, from `least` to `most`, or why not.
std::variant<std::uint64_t, std::string> option_count(std::string_view option,
                                                      const std::string_view* value,
                                                      std::uint64_t least, std::uint64_t most) {
  const std::string bounds = std::to_string(least) + " to " + std::to_string(most);
  // A null value means that the option was the last argument.
  if (value == nullptr) {
    return std::string(option) + " needs a count after it, " + bounds;
  }
  std::uint64_t n = 0;
  switch (read_digits(*value, n)) {
    case digits_reading::not_digits:
      return std::string(option) + " " + quoted(*value) + " is not a whole number (" + bounds + ")";
    case digits_reading::too_large:
      // Text that reached this case is digits alone, so it goes into the message without quoting;
      // text that is not a number is quoted.
      return std::string(option) + " " + std::string(*value) + " is out of its bounds, " + bounds;
    case digits_reading::number:
      break;
  }
  if (n < least || n > most) {
    return std::string(option) + " " + std::string(*value) + " is out of its bounds, " + bounds;
  }
  return n;
}

// The source in the words of a sentence, "RAND_MAX 32767" or "a 40-bit source"; source_option
// below gives it as typed on the command line.
std::string source_name(const named_source& s) {
  return s.rand_max ? "RAND_MAX " + std::to_string(*s.rand_max)
                    : "a " + std::to_string(s.raw_bits) + "-bit source";
}

std::string source_option(const named_source& s) {
  return s.rand_max ? "--rand-max " + std::to_string(*s.rand_max)
                    : "--bits " + std::to_string(s.raw_bits);
}

}  // namespace

std::variant<range_request, std::string> read_command_line(
    const std::vector<std::string_view>& args) {
  range_request r;
  // Help, the version and the processor stand alone, as on every command line of the house.
  for (const std::string_view a : args) {
    const bool help = asks_for_help(a);
    if (help || a == "--version" || a == "--processor") {
      // Every argument is looked at, even one that stands where an option's value would:
      // "--function --help" is refused here and never reaches the function lookup.
      if (args.size() != 1) {
        return std::string(a) + " takes no other argument";
      }
      r.what = help                ? range_request::action::help
               : a == "--version" ? range_request::action::version
                                  : range_request::action::processor;
      return r;
    }
  }
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view a = args[k];
    // Null at the last argument. Each option that takes a value must also step k past it, or the
    // value would be read again as a RANGE.
    const std::string_view* next = k + 1 < args.size() ? &args[k + 1] : nullptr;
    if (a == "--markdown") {
      r.format = answer_format::markdown;
    } else if (a == "--draws" || a == "--rounds") {
      const bool draws = a == "--draws";
      // Zero draws are allowed, to ask for no times, but at least one round is needed. A repeated
      // option is not refused: the later count replaces the earlier.
      auto n = draws ? option_count(a, next, 0, most_draws) : option_count(a, next, 1, most_rounds);
      if (auto* reason = std::get_if<std::string>(&n)) {
        return *reason;
      }
      (draws ? r.draws : r.rounds) = std::get<std::uint64_t>(n);
      ++k;  // the count is the option's, never the range
    } else if (a == "--function") {
      if (next == nullptr) {
        return "--function needs a NAME after it; --help lists them";
      }
      r.function = range_function_named(*next);
      if (!r.function) {
        return "no function named " + quoted(*next) + "; --help lists them";
      }
      ++k;
    } else if (a == "--bits" || a == "--rand-max") {
      const bool bits = a == "--bits";
      // Widths up to 64 are read here even where fewer can be counted, so that the check on
      // widest_raw_bits below can give the real reason.
      auto n = bits ? option_count(a, next, 1, 64)
                    : option_count(a, next, 1, std::numeric_limits<std::uint64_t>::max());
      if (auto* reason = std::get_if<std::string>(&n)) {
        return *reason;
      }
      const std::uint64_t m = std::get<std::uint64_t>(n);
      named_source s;
      if (bits) {
        s.raw_bits = static_cast<unsigned>(m);
      } else {
        // rand() gives 0..RAND_MAX, one less than a power of two in every C library.
        if (((m + 1) & m) != 0) {
          return "RAND_MAX " + std::to_string(m) +
                 " is not one less than a power of two, as every C library's is";
        }
        // The test before passes 32767, as 32768 & 32767 is 0, and refuses 10000, as 10001 & 10000
        // is not. At 2^64 - 1 the sum wraps to 0 and passes as well, and the width is then 64.
        s.raw_bits = static_cast<unsigned>(std::bit_width(m));
        s.rand_max = m;
      }
      // A second source is refused even if it equals the first, and --bits and --rand-max count as
      // the same kind.
      if (r.source) {
        return "one source at most: " + source_option(*r.source) + " and then " +
               source_option(s);
      }
      if (s.raw_bits > widest_raw_bits) {
        return source_option(s) + ": raw values of " + std::to_string(s.raw_bits) +
               " bits are past the " + std::to_string(widest_raw_bits) + " that are counted here";
      }
      r.source = s;
      ++k;
    } else if (a.size() > 1 && a[0] == '-' && (a[1] < '0' || a[1] > '9')) {
      // A dash before a digit does not end here: "-5" goes on as a RANGE, to be told that it is
      // not a whole number instead of being called an unknown option. A lone dash does the same.
      return "unknown option " + quoted(a);
    } else if (r.range) {
      return "one RANGE only, not " + std::to_string(*r.range) + " and then " + quoted(a);
    } else {
      std::uint64_t n = 0;
      switch (read_digits(a, n)) {
        case digits_reading::not_digits:
          return "RANGE " + quoted(a) + " is not a whole number: digits alone, 2 up";
        case digits_reading::too_large:
          return "RANGE " + std::string(a) + " is past " + std::to_string(largest_range) +
                 ", the largest range";
        case digits_reading::number:
          break;
      }
      // With one value there is nothing to draw, and 0 would be a modulus of zero.
      if (n < 2) {
        return "RANGE " + std::to_string(n) + " is too small: a range holds 2 values or more";
      }
      // Numbers that fit 64 bits but pass the widest counts are caught here; those past 64 bits
      // were caught by the switch, with the same words.
      if (n > largest_range) {
        return "RANGE " + std::string(a) + " is past " + std::to_string(largest_range) +
               ", the largest range";
      }
      r.range = n;
    }
  }
  // These checks wait until the whole line is read, so they hold whichever of the two arguments
  // came first.
  if (r.function && r.source) {
    return "--function draws from its own source: no " + source_option(*r.source) + " with it";
  }
  if (r.source && !r.range) {
    return source_option(*r.source) + " names the source of a RANGE: give the RANGE before it";
  }
  if (r.range) {
    // Without a source the widest one the counts hold.
    const unsigned bits = r.source ? r.source->raw_bits : widest_raw_bits;
    // A shift by 64 would be undefined, and no 64-bit range can exceed 2^64, so that width skips
    // the test. Equality is allowed: with --bits 8 a RANGE of 256 passes and 257 is refused.
    if (bits < 64 && *r.range > std::uint64_t{1} << bits) {
      const std::string source =
          r.source ? source_name(*r.source) : std::to_string(bits) + "-bit outputs";
      return "RANGE " + std::to_string(*r.range) + " is more than the " +
             std::to_string(std::uint64_t{1} << bits) + " raw values of " + source;
    }
  }
  return r;
}

std::string help_text() {
  // The names, indented under the option, lines within 80 columns.
  const std::string indent(17, ' ');
  // The line variable tracks the column reached, indent included, because names itself holds
  // several lines.
  std::string names = indent;
  std::size_t line = indent.size();
  for (const range_function_facts& f : every_range_function()) {
    std::string name(f.key);
    // Compares addresses to find the last entry, the one without a comma; this needs
    // every_range_function() to return the same container at each call.
    if (&f != &every_range_function().back()) {
      name += ',';
    }
    // The 1 is the space before the name, and the comma is already part of its length: at column
    // 60 a name of 19 characters ends at 80 and stays, one of 20 starts a new line.
    if (line + 1 + name.size() > 80) {
      names += "\n" + indent;
      line = indent.size();
    } else if (line != indent.size()) {
      names += ' ';
      ++line;
    }
    names += name;
    line += name.size();
  }
  names += '\n';
  // Only the function names and the largest W are filled in from the program's data. The other
  // bounds and defaults are written out, so a change to most_draws, most_rounds or a default in
  // range_request has to be repeated here, as does the number of loops.
  return "usage: rangebench [--markdown] [--draws N] [--rounds N] [RANGE [--bits W | --rand-max M]]\n"
         "       rangebench [--markdown] [--draws N] [--rounds N] --function NAME [RANGE]\n"
         "       rangebench --processor | --help | --version\n"
         "\n"
         "Is a way of drawing a value in 0..RANGE-1 biased, and what does an exact one cost? First\n"
         "a verdict and a recommendation, then for every common way each value's preimages\n"
         "counted exactly over every raw value, and each way's time on this processor.\n"
         "\n"
         "  RANGE          2 up to the source's raw values, at most 2^64 - 1 (default 10000,\n"
         "                 the programs' case)\n"
         "  --function NAME\n"
         "                 that library's range function alone, on its own raw values:\n" +
         names +
         "  --bits W       a source of W-bit raw values, W from 1 to " +
         std::to_string(widest_raw_bits) +
         "\n"
         "  --rand-max M   rand()'s source: raw values 0..M, M one less than a power of two\n"
         "                 (32767, 2147483647); without a source, the library calls, then the\n"
         "                 15-bit generator and 32 bits (64 past 2^32)\n"
         "  --draws N      draws per timed loop and round, 0 to 1000000000 (default 10000000;\n"
         "                 0: no times)\n"
         "  --rounds N     rounds of every timed loop in turn, 1 to 100 (default 5): medians and\n"
         "                 spreads\n"
         "  --markdown     the report in Markdown, as docs/reductions.md holds it\n"
         "  --processor    the processor's name, vendor, family and model, and nothing else\n"
         "  -h, --help     this text\n"
         "  --version      the program's version\n"
         "\n"
                  "The times cost about draws x rounds x loops x 1 ns (up to 31 loops: 19 functions,\n"
         "8 forms, the harness and the loops beside): a few seconds by default;\n"
         "--draws 0 gives the exact figures alone in milliseconds.\n";
}

}  // namespace modbias
