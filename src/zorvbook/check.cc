#include "zorvbook/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "datebook/library.h"
#include "datebook/reader.h"
#include "platform/dir_listing.h"
#include "platform/text_reader.h"
#include "zorvbook/files.h"
#include "zorvbook/names.h"
#include "zorvbook/pieces.h"

namespace zorv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// A record ZORV would keep on the day of its month and day fields.
struct DatedRecord {
  int32_t month;
  int32_t day;
  size_t line;
};

// What reading one datebook found, for the checks across the library.
struct FileFacts {
  std::string file;
  std::vector<DatedRecord> records;
};

// The encoding a file's first bytes show, when it is not 8-bit text.
const char* wide_encoding(const std::string& bytes) {
  auto starts = [&bytes](const char* mark, size_t n) {
    return bytes.size() >= n && memcmp(bytes.data(), mark, n) == 0;
  };
  if (starts("\xFF\xFE\0\0", 4)) return "UTF-32 (little-endian, with a byte-order mark)";
  if (starts("\0\0\xFE\xFF", 4)) return "UTF-32 (big-endian, with a byte-order mark)";
  if (starts("\xFF\xFE", 2)) return "UTF-16 (little-endian, with a byte-order mark)";
  if (starts("\xFE\xFF", 2)) return "UTF-16 (big-endian, with a byte-order mark)";
  // Without a mark: text in UTF-16 or UTF-32 has a NUL in every other or
  // every fourth byte; 8-bit text has hardly any.
  const size_t sample = std::min<size_t>(bytes.size(), 4096);
  if (sample >= 4) {
    size_t nuls = 0;
    for (size_t i = 0; i < sample; ++i) nuls += bytes[i] == '\0';
    if (nuls * 4 >= sample) return "UTF-16 or UTF-32 (a NUL byte in every other byte or more)";
  }
  return nullptr;
}

// The problems of the bytes as a whole, each said once: a file in a wide
// encoding (then nothing else is checked), carriage returns that end lines
// on their own, NUL bytes. Returns false when the lines are not worth
// checking.
bool check_file_bytes(const std::string& bytes, const std::string& file, Diagnostics& diagnostics) {
  if (const char* encoding = wide_encoding(bytes)) {
    diagnostics.report(
        Severity::error, file, 1, 1,
        format("this file is %s; ZORV reads 8-bit text, so save it as UTF-8", encoding));
    return false;
  }
  size_t line = 1, column = 1;
  bool lone_cr = false, nul = false;
  for (size_t i = 0; i < bytes.size() && !(lone_cr && nul); ++i) {
    const char c = bytes[i];
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n') && !lone_cr) {
      lone_cr = true;
      diagnostics.report(Severity::error, file, line, column,
                         "carriage return without a line feed: ZORV does not end a line here "
                         "(save the file with Unix or DOS line ends)");
    }
    if (c == '\0' && !nul) {
      nul = true;
      diagnostics.report(Severity::error, file, line, column,
                         "NUL byte: ZORV reads nothing of this line after it");
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return true;
}

// Checks one piece of a line as ZORV reads it (line from column `column`
// of physical line `line`), and notes the record for the day counts.
class PieceChecker {
 public:
  PieceChecker(const std::string& file, int file_month, Diagnostics& diagnostics, FileFacts& facts)
      : file_(file), file_month_(file_month), diagnostics_(diagnostics), facts_(facts) {}

  void check(const char* piece, size_t length, size_t line, size_t column) {
    line_ = line;
    column_ = column;
    // What ZORV sees of the line: up to a NUL, without its line feed.
    const void* nul = memchr(piece, '\0', length);
    size_t body =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : length;
    if (body > 0 && piece[body - 1] == '\n') --body;
    switch (line_kind(piece[0])) {
      case LineKind::message: check_message(piece, body); break;
      case LineKind::birthday:
      case LineKind::event: check_record(piece, length, body); break;
      case LineKind::comment: check_comment(piece, body); break;
    }
  }

 private:
  void error(size_t offset, const std::string& message) {
    diagnostics_.report(Severity::error, file_, line_, column_ + offset, message);
  }
  void warning(size_t offset, const std::string& message) {
    diagnostics_.report(Severity::warning, file_, line_, column_ + offset, message);
  }

  void check_message(const char* p, size_t body) {
    for (size_t i = 1; i < text_offset && i < body; ++i) {
      if (p[i] != ' ') {
        warning(i,
                "columns 2 to 10 of a message line are not shown: the message starts in column 11");
        return;
      }
    }
  }

  void check_comment(const char* p, size_t body) {
    const auto digits = [p, body](size_t from, size_t to) {
      if (body < to) return false;
      for (size_t i = from; i < to; ++i) {
        if (!is_digit(p[i])) return false;
      }
      return true;
    };
    if (digits(0, 8) || digits(1, 9)) {
      warning(0,
              "this line looks like a record without its kind letter, so ZORV takes it for a "
              "comment: start it with B (a birthday) or S (an event)");
    }
  }

  void check_record(const char* p, size_t length, size_t body) {
    const Record record = read_record(p, length);
    facts_.records.push_back(DatedRecord{record.month, record.day, line_});

    if (check_date(p, body)) {
      const int month = two_digits(p + month_offset);
      const int day = two_digits(p + day_offset);
      if (month == 2 && day == 29) warning(day_offset, "29 February is shown only in leap years");
      if (file_month_ != 0 && month != file_month_) {
        warning(month_offset, format("a record for %s in a %s file, which ZORV reads only in %s: "
                                     "it never shows",
                                     english_month(month), english_month(file_month_),
                                     english_month(file_month_)));
      }
    }
    check_year(p, body, record.year);
    if (body > hide_year_offset) {
      const char flag = p[hide_year_offset];
      if (flag == 'c') {
        warning(hide_year_offset,
                "a lower-case 'c' in column 10 does not hide the year; only 'C' does");
      } else if (flag != ' ' && flag != hide_year_letter) {
        error(hide_year_offset,
              format("column 10 must be a space or C; %s there makes the text start one "
                     "character late",
                     describe_byte(static_cast<unsigned char>(flag)).c_str()));
      }
    }
    if (body <= text_offset) {
      warning(body, "this record has no text (the text starts in column 11)");
    } else if (body - text_offset > entry_text_max - 1) {
      char kept[entry_text_max + 1];
      size_t shown = entry_text(record, kept);
      if (shown > 0 && kept[shown - 1] == '\n') --shown;
      warning(text_offset + shown,
              format("the text is %zu bytes, more than the 81 ZORV shows: it is cut here, before "
                     "column %zu",
                     body - text_offset, column_ + text_offset + shown));
    }
  }

  // Columns 2 to 5: four digits making a month and a day that exist.
  // Returns true when they do.
  bool check_date(const char* p, size_t body) {
    for (size_t i = month_offset; i < month_offset + 4; ++i) {
      const unsigned char c = i < body ? static_cast<unsigned char>(p[i]) : '\n';
      if (!is_digit(static_cast<char>(c))) {
        error(i, format("the date (columns 2 to 5, the month then the day) must be four digits; "
                        "column %zu is %s",
                        i + 1, describe_byte(c).c_str()));
        return false;
      }
    }
    const int month = two_digits(p + month_offset);
    const int day = two_digits(p + day_offset);
    if (is_record_date(month, day)) return true;
    std::string message = month < 1 || month > 12
                              ? format("there is no month %02d", month)
                              : format("%s has no day %02d", english_month(month), day);
    if (is_record_date(day, month)) {
      message += format(
          "; written month first, %02d%02d would be %d %s (-F writes the day "
          "first, a record the month first)",
          day, month, month, english_month(day));
    }
    error(month < 1 || month > 12 ? month_offset : day_offset, message);
    return false;
  }

  // Columns 6 to 9: blank, or a whole number ending in column 9.
  void check_year(const char* p, size_t body, int32_t year) {
    if (body <= year_offset) return;
    const size_t end = std::min(body, year_offset + year_field_width);
    size_t i = year_offset;
    while (i < end && p[i] == ' ') ++i;
    if (i == end) return;  // blank
    const size_t number = i;
    if (p[i] == '-') ++i;
    bool good = i < end && end == year_offset + year_field_width;
    for (size_t k = i; k < end; ++k) good = good && is_digit(p[k]);
    if (good) return;
    error(number, format("the year (columns 6 to 9) must be blank or a whole number ending in "
                         "column 9; ZORV reads '%.*s' as %d",
                         static_cast<int>(end - year_offset), p + year_offset, year));
  }

  const std::string& file_;
  int file_month_;
  Diagnostics& diagnostics_;
  FileFacts& facts_;
  size_t line_ = 0;
  size_t column_ = 0;
};

// Reads the bytes as ZORV does and checks every piece of every line.
void check_lines(const std::string& bytes, const std::string& file, int file_month,
                 Diagnostics& diagnostics, FileFacts& facts) {
  PieceChecker checker(file, file_month, diagnostics, facts);
  bool after_full_piece = false;  // the piece before was 254 characters of a longer line
  for_each_piece(bytes, [&](const char* piece, size_t length, size_t line, size_t column) {
    if (after_full_piece && !(length == 1 && piece[0] == '\n')) {
      diagnostics.report(Severity::error, file, line, column,
                         format("this line is longer than %zu characters: ZORV reads the rest, "
                                "from here, as a line of its own",
                                text_piece_max));
    }
    checker.check(piece, length, line, column);
    after_full_piece = piece[length - 1] != '\n' && length == text_piece_max;
  });
}

// The month of a file name's month suffix, or 0.
int month_of_suffix(const char* name) {
  for (int32_t month = 1; month <= 12; ++month) {
    if (has_suffix(name, month_suffix(month))) return month;
  }
  return 0;
}

bool check_file(const std::string& path, int file_month, Diagnostics& diagnostics,
                FileFacts& facts) {
  facts.file = path;
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    diagnostics.report(Severity::error, path, 0, 0, format("cannot open: %s", strerror(errno)));
    return false;
  }
  if (check_file_bytes(bytes, path, diagnostics)) {
    check_lines(bytes, path, file_month, diagnostics, facts);
  }
  return true;
}

// The first record line of a file (1-based), or 0 when it has none: a line
// starting with a kind letter and four digits.
size_t first_record_line(const std::string& path) {
  std::string bytes;
  if (!read_whole_file(path, bytes) || wide_encoding(bytes) != nullptr) return 0;
  size_t found = 0;
  for_each_piece(bytes, [&found](const char* piece, size_t length, size_t line, size_t column) {
    const LineKind kind = line_kind(piece[0]);
    if (found == 0 && column == 1 && (kind == LineKind::birthday || kind == LineKind::event) &&
        length >= 5 && is_digit(piece[1]) && is_digit(piece[2]) && is_digit(piece[3]) &&
        is_digit(piece[4])) {
      found = line;
    }
  });
  return found;
}

// The first file with records in a folder and its subfolders (a few deep),
// with the line of its first record.
bool find_records_below(const std::string& dir, int depth, std::string& file, size_t& line) {
  DirListing listing;
  if (depth > 4 || listing.list(dir.c_str()) != 0) return false;
  for (size_t i = 0; i < listing.size(); ++i) {
    const std::string path = dir + listing.name(i);
    if (listing.type(i) == EntryType::file) {
      line = first_record_line(path);
      if (line != 0) {
        file = path;
        return true;
      }
    } else if (listing.type(i) == EntryType::directory) {
      if (find_records_below(path + "/", depth + 1, file, line)) return true;
    }
  }
  return false;
}

// More than entry_table_max entries on one day. ZORV reads, on a day, the
// own files, the all files, then the files of the day's month: counting the
// own and all files first, then each month file for its own month only,
// keeps that order for every day.
void check_days(const std::vector<FileFacts>& own_and_all,
                const std::vector<std::pair<int, FileFacts>>& month_files,
                Diagnostics& diagnostics) {
  size_t counts[13][32] = {};
  const auto count = [&](const FileFacts& facts, int only_month) {
    for (const DatedRecord& record : facts.records) {
      if (!is_record_date(record.month, record.day)) continue;  // never shown
      if (only_month != 0 && record.month != only_month) continue;
      if (++counts[record.month][record.day] != entry_table_max + 1) continue;
      diagnostics.report(
          Severity::warning, facts.file, record.line, 1,
          format("more than %zu entries on %d %s: ZORV shows the first %zu and "
                 "none from here on",
                 entry_table_max, record.day, english_month(record.month), entry_table_max));
    }
  };
  for (const FileFacts& facts : own_and_all) count(facts, 0);
  for (const auto& [month, facts] : month_files) count(facts, month);
}

void check_library(const std::string& path, Diagnostics& diagnostics) {
  DirListing listing;
  std::string dir;
  if (!list_library(path, listing, dir, diagnostics)) return;
  std::vector<bool> read_by_zorv(listing.size(), false);
  std::vector<FileFacts> own_and_all;
  std::vector<std::pair<int, FileFacts>> month_files;
  for_each_datebook(listing, [&](size_t i, int32_t month) {
    read_by_zorv[i] = true;
    FileFacts facts;
    if (!check_file(dir + listing.name(i), month, diagnostics, facts)) return;
    if (month == 0) {
      own_and_all.push_back(std::move(facts));
    } else {
      month_files.emplace_back(month, std::move(facts));
    }
  });
  check_days(own_and_all, month_files, diagnostics);

  // What ZORV never reads, where it holds records.
  for (size_t i = 0; i < listing.size(); ++i) {
    if (read_by_zorv[i]) continue;
    const char* name = listing.name(i);
    const std::string entry = dir + name;
    if (listing.type(i) == EntryType::file) {
      const size_t line = first_record_line(entry);
      if (line == 0) continue;
      diagnostics.report(
          Severity::warning, entry, line, 1,
          name[0] == '.'
              ? "ZORV never reads this file, since its name starts with a dot"
              : "ZORV never reads this file, since its name does not end in .own, .all or a "
                "month (.Jan to .Dec)");
    } else if (listing.type(i) == EntryType::directory) {
      std::string file;
      size_t line = 0;
      if (find_records_below(entry + "/", 1, file, line)) {
        diagnostics.report(Severity::warning, file, line, 1,
                           format("ZORV never reads this file: it reads no folder inside %s, "
                                  "so move the datebooks of %s/ up into it",
                                  dir.c_str(), entry.c_str()));
      }
    }
  }
}

}  // namespace

void check_datebook_bytes(const std::string& bytes, const std::string& file, int month_suffix_month,
                          Diagnostics& diagnostics) {
  FileFacts facts;
  facts.file = file;
  if (check_file_bytes(bytes, file, diagnostics)) {
    check_lines(bytes, file, month_suffix_month, diagnostics, facts);
  }
}

void check_paths(const std::vector<std::string>& paths, Diagnostics& diagnostics) {
  for (const std::string& path : paths) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      check_library(path, diagnostics);
      continue;
    }
    FileFacts facts;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (check_file(path, month_of_suffix(name.c_str()), diagnostics, facts)) {
      check_days({facts}, {}, diagnostics);
    }
  }
}

}  // namespace zorv
