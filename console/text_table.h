/*
 * Lays out text as a string and leaves the printing to the caller. A table is filled as columns
 * and rows, then rendered either with padding to measured widths or as Markdown, which needs no
 * measuring. The plain form goes over the table twice: first to find each column's width, then to
 * build the lines. Paragraph wrapping is separate but measures words with the same character
 * count.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A table as a terminal shows it (plain columns, two spaces apart) or as Markdown.
namespace modbias {

struct text_table {
  struct column {
    std::string header;  // '\n' breaks it over lines in plain text; a space in Markdown
    bool right_aligned = false;
  };
  std::vector<column> columns;
  // The plain form reads a cell for every column without a check, so each row needs at least as
  // many cells as there are columns.
  std::vector<std::vector<std::string>> rows;
};

// Columns on a terminal: one for each character, not for each byte of its UTF-8.
inline std::size_t display_width(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: "×" is two bytes but
  // counts 1.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // The rest after the last '\n' is kept even when empty, so an empty header still gives one line.
  lines.push_back(text.substr(start));
  return lines;
}

inline std::string as_plain_text(const text_table& table) {
  const std::size_t columns = table.columns.size();
  std::vector<std::vector<std::string>> header_lines;
  std::size_t header_height = 0;
  std::vector<std::size_t> width(columns, 0);
  for (std::size_t c = 0; c < columns; ++c) {
    header_lines.push_back(lines_of(table.columns[c].header));
    header_height = std::max(header_height, header_lines[c].size());
    for (const std::string& line : header_lines[c]) {
      width[c] = std::max(width[c], display_width(line));
    }
    for (const auto& row : table.rows) {
      width[c] = std::max(width[c], display_width(row[c]));
    }
  }
  std::string text;
  const auto add_line = [&](const auto& cell_of) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string cell = cell_of(c);
      // Cannot wrap below zero: the width is the maximum over these same cells and header lines.
      const std::string padding(width[c] - display_width(cell), ' ');
      line += c == 0 ? "" : "  ";
      line += table.columns[c].right_aligned ? padding + cell : cell + padding;
    }
    // On an all-blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  };
  for (std::size_t k = 0; k < header_height; ++k) {
    // Headers sit on their column's bottom line, as numbers do.
    add_line([&](std::size_t c) {
      // With a height of 3, a one-line header skips 2 and appears at k = 2.
      const std::size_t skipped = header_height - header_lines[c].size();
      return k < skipped ? std::string() : header_lines[c][k - skipped];
    });
  }
  for (const auto& row : table.rows) {
    add_line([&](std::size_t c) { return row[c]; });
  }
  return text;
}

inline std::string as_markdown(const text_table& table) {
  std::string header = "|";
  std::string rule = "|";
  for (const text_table::column& c : table.columns) {
    std::string words = c.header;
    // A line break would end the Markdown header row early.
    std::replace(words.begin(), words.end(), '\n', ' ');
    header += ' ' + words + " |";
    rule += c.right_aligned ? "---:|" : "---|";
  }
  std::string text = header + '\n' + rule + '\n';
  for (const auto& row : table.rows) {
    text += '|';
    for (const std::string& cell : row) {
      text += ' ' + cell + " |";
    }
    text += '\n';
  }
  return text;
}

// Prose for a terminal: words to lines of at most `width` columns.
inline std::string wrapped(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t line = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (word.empty()) {
      continue;
    }
    // At width 10 with 5 columns used, a 4-column word fits (5 + 1 + 4) and a 5-column one moves
    // down. A word wider than the limit stays whole on its own line.
    if (line != 0 && line + 1 + display_width(word) > width) {
      out += '\n';
      line = 0;
    }
    if (line != 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += display_width(word);
  }
  return out + '\n';
}

}  // namespace modbias
