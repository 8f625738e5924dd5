#include "settings/time_zone.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "date/gregorian.h"

// What the C library does, step by step, is kept here even where it is odd
// (an offset clamped to 24 hours, the year before 1971 counted from 1970, a
// rule that fails half-way keeping what it had read): ZORV shows the date
// every other program on the machine shows. The tests hold this reading to
// localtime_r() over every zone of the database and a table of TZ values.

namespace zorv {

namespace {

constexpr int64_t day_seconds = 86400;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_leap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The UTC year of a time; false when no int32_t holds it.
bool utc_year(int64_t now, int64_t& year) {
  const int64_t days = now / day_seconds - (now % day_seconds < 0 ? 1 : 0);
  CivilDate date;
  if (!date_of_epoch_day(days, date)) return false;
  year = date.year;
  return true;
}

// ---- POSIX rules: "std offset [dst [offset] [,start[/time],end[/time]]]"

enum class RuleType : uint8_t { zero_based, julian, month_week_day };  // n, Jn, Mm.w.d

// One half of the year: standard time, whose rule is when daylight saving
// time begins, then daylight saving time, whose rule is when it ends.
struct Half {
  int64_t offset = 0;  // seconds east of UTC
  RuleType type = RuleType::zero_based;
  uint16_t m = 0, n = 0, d = 0;  // d: the day of n and Jn, the weekday of M
  int64_t secs = 0;              // the local time of day of the change
};

struct PosixZone {
  Half half[2];
};

// sscanf("%hu") in the C locale: white space, a sign, decimal digits; the
// value as strtoul() makes it, cut to 16 bits. False, p unmoved, without a
// digit.
bool scan_short(const char*& p, uint16_t& value) {
  const char* s = p;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!is_digit(*s)) return false;
  uint64_t number = 0;
  bool overflow = false;
  for (; is_digit(*s); ++s) {
    const uint64_t digit = static_cast<uint64_t>(*s - '0');
    if (number > (UINT64_MAX - digit) / 10) {
      overflow = true;
    } else {
      number = number * 10 + digit;
    }
  }
  if (overflow) {
    number = UINT64_MAX;
  } else if (negative) {
    number = 0 - number;
  }
  value = static_cast<uint16_t>(number);
  p = s;
  return true;
}

// sscanf(p, "%hu%n:%hu%n:%hu%n", ...): up to three numbers joined by ':',
// each stored as it is read; consumed is where the last one read ends.
// Returns how many were read.
int scan_clock(const char* p, uint16_t (&parts)[3], size_t& consumed) {
  const char* s = p;
  int count = 0;
  consumed = 0;
  for (; count < 3; ++count) {
    if (count > 0) {
      if (*s != ':') break;
      ++s;
    }
    if (!scan_short(s, parts[count])) break;
    consumed = static_cast<size_t>(s - p);
  }
  return count;
}

// A zone's name: three letters or more, or three or more letters, digits
// and signs between '<' and '>'.
bool parse_name(const char*& tz) {
  const char* p = tz;
  while (is_letter(*p)) ++p;
  if (p - tz >= 3) {
    tz = p;
    return true;
  }
  p = tz;
  if (*p++ != '<') return false;
  const char* start = p;
  while (is_letter(*p) || is_digit(*p) || *p == '+' || *p == '-') ++p;
  const ptrdiff_t length = p - start;
  if (*p++ != '>' || length < 3) return false;
  tz = p;
  return true;
}

// The offset after a name, hours west of UTC ("5", "-1", "+3:30"); daylight
// saving time's may be left out (an hour east of standard time).
bool parse_offset(const char*& tz, int which, PosixZone& zone) {
  const char* p = tz;
  if (which == 0 && (*p == '\0' || (*p != '+' && *p != '-' && !is_digit(*p)))) return false;
  int64_t sign = -1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? 1 : -1;
  tz = p;
  uint16_t parts[3] = {0, 0, 0};
  size_t consumed;
  if (scan_clock(p, parts, consumed) > 0) {
    const int64_t hours = parts[0] < 24 ? parts[0] : 24;
    const int64_t minutes = parts[1] < 59 ? parts[1] : 59;
    const int64_t seconds = parts[2] < 59 ? parts[2] : 59;
    zone.half[which].offset = sign * (seconds + minutes * 60 + hours * 3600);
  } else if (which == 0) {
    zone.half[0].offset = 0;
    return false;
  } else {
    zone.half[1].offset = zone.half[0].offset + 3600;
  }
  tz = p + consumed;
  return true;
}

// A rule after a ',': the day ("J60", "59", "M3.5.0"), then "/time"
// (2:00 unless given). With nothing left, the rules of the United States.
bool parse_rule(const char*& tz_ref, int which, PosixZone& zone) {
  const char* tz = tz_ref;
  Half& half = zone.half[which];
  tz += *tz == ',';
  if (*tz == 'J' || is_digit(*tz)) {
    half.type = *tz == 'J' ? RuleType::julian : RuleType::zero_based;
    if (half.type == RuleType::julian && !is_digit(*++tz)) return false;
    const char* end = tz;
    uint64_t day = 0;
    while (is_digit(*end)) {
      if (day <= 365) day = day * 10 + static_cast<uint64_t>(*end - '0');
      ++end;
    }
    if (end == tz || day > 365) return false;
    if (half.type == RuleType::julian && day == 0) return false;
    half.d = static_cast<uint16_t>(day);
    tz = end;
  } else if (*tz == 'M') {
    half.type = RuleType::month_week_day;
    const char* s = tz + 1;
    // Each number is kept as it is read, as scanf keeps it.
    if (!scan_short(s, half.m) || *s++ != '.' || !scan_short(s, half.n) || *s++ != '.' ||
        !scan_short(s, half.d) || half.m < 1 || half.m > 12 || half.n < 1 || half.n > 5 ||
        half.d > 6) {
      return false;
    }
    tz = s;
  } else if (*tz == '\0') {
    half.type = RuleType::month_week_day;  // M3.2.0 and M11.1.0
    half.m = which == 0 ? 3 : 11;
    half.n = which == 0 ? 2 : 1;
    half.d = 0;
  } else {
    return false;
  }
  if (*tz != '\0' && *tz != '/' && *tz != ',') return false;
  if (*tz == '/') {
    ++tz;
    if (*tz == '\0') return false;
    const bool negative = *tz == '-';
    tz += negative;
    uint16_t parts[3] = {2, 0, 0};
    size_t consumed;
    scan_clock(tz, parts, consumed);
    tz += consumed;
    const int64_t secs = int64_t{parts[0]} * 3600 + int64_t{parts[1]} * 60 + parts[2];
    half.secs = negative ? -secs : secs;
  } else {
    half.secs = 2 * 3600;
  }
  tz_ref = tz;
  return true;
}

// When the change of a half's rule falls in a year, in seconds since the
// epoch.
int64_t change_time(const Half& half, int64_t year) {
  int64_t t = 0;
  if (year > 1970) {
    t = ((year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) - ((year - 1) / 100 - 1970 / 100) +
         ((year - 1) / 400 - 1970 / 400)) *
        day_seconds;
  }
  switch (half.type) {
    case RuleType::julian:  // 1 to 365, 29 February never counted
      t += (int64_t{half.d} - 1) * day_seconds;
      if (half.d >= 60 && is_leap(year)) t += day_seconds;
      break;
    case RuleType::zero_based: t += int64_t{half.d} * day_seconds; break;
    case RuleType::month_week_day: {
      static const int64_t days_before[2][13] = {
          {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
          {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
      // A month out of range is left only by a rule that failed half-way.
      const int64_t month = half.m < 1 ? 1 : half.m > 12 ? 12 : half.m;
      const int64_t* before = &days_before[is_leap(year) ? 1 : 0][month];
      t += before[-1] * day_seconds;
      // The weekday of the month's first day, by Zeller's congruence.
      const int64_t m1 = (month + 9) % 12 + 1;
      const int64_t yy0 = month <= 2 ? year - 1 : year;
      const int64_t yy1 = yy0 / 100;
      const int64_t yy2 = yy0 % 100;
      int64_t weekday = ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
      if (weekday < 0) weekday += 7;
      int64_t day = int64_t{half.d} - weekday;
      if (day < 0) day += 7;
      for (int64_t i = 1; i < half.n; ++i) {
        if (day + 7 >= before[0] - before[-1]) break;
        day += 7;
      }
      t += day * day_seconds;
      break;
    }
  }
  return t - half.offset + half.secs;
}

bool posix_offset(const PosixZone& zone, int64_t now, int64_t& offset) {
  int64_t year;
  if (!utc_year(now, year)) return false;
  const int64_t starts = change_time(zone.half[0], year);
  const int64_t ends = change_time(zone.half[1], year);
  // In the southern hemisphere daylight saving time ends in the next year.
  const bool summer = starts > ends ? (now < ends || now >= starts) : (now >= starts && now < ends);
  offset = zone.half[summer ? 1 : 0].offset;
  return true;
}

// ---- Files of the time-zone database (TZif, RFC 8536)

constexpr size_t file_room = time_zone_room;

int64_t big_endian(const unsigned char* p, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | p[i];
  if (width == 4) return static_cast<int32_t>(static_cast<uint32_t>(value));
  return static_cast<int64_t>(value);
}

// A zone file's data, in the file's bytes: its transitions, their types,
// the types (offset, DST flag, abbreviation), leap seconds and flags.
struct ZoneFile {
  int width = 4;  // of a time: 4 in a version 1 file, 8 after the second header
  uint32_t transitions = 0, types = 0, chars = 0, leaps = 0, isstd = 0, isut = 0;
  const unsigned char* times = nullptr;
  const unsigned char* indexes = nullptr;
  const unsigned char* type_records = nullptr;  // 6 bytes each
  const unsigned char* leap_records = nullptr;  // width + 4 bytes each
  const unsigned char* isstd_flags = nullptr;
  const unsigned char* isut_flags = nullptr;
  const char* rule = nullptr;  // the POSIX rule for times after the last transition, or null
  size_t rule_length = 0;

  int64_t time(uint32_t i) const { return big_endian(times + size_t{i} * width, width); }
  uint32_t type_of(uint32_t i) const { return indexes[i]; }
  int64_t type_offset(uint32_t type) const { return big_endian(type_records + type * 6, 4); }
  bool type_dst(uint32_t type) const { return type_records[type * 6 + 4] != 0; }
  bool type_std(uint32_t type) const { return type < isstd && isstd_flags[type] != 0; }
  bool type_ut(uint32_t type) const { return type < isut && isut_flags[type] != 0; }
};

// Reads a zone file's bytes; false for what is not one (the zone is then
// read from TZ as a rule).
bool read_zone_file(const unsigned char* bytes, size_t size, ZoneFile& file) {
  size_t at = 0;
  for (int pass = 0;; ++pass) {
    if (size - at < 44 || memcmp(bytes + at, "TZif", 4) != 0) return false;
    const unsigned char* head = bytes + at;
    const auto count = [head](int i) {
      return static_cast<uint32_t>(big_endian(head + 20 + 4 * i, 4));
    };
    file.isut = count(0);
    file.isstd = count(1);
    file.leaps = count(2);
    file.transitions = count(3);
    file.types = count(4);
    file.chars = count(5);
    at += 44;
    if (file.isstd > file.types || file.isut > file.types || file.types == 0) return false;
    const uint64_t width = pass == 0 ? 4 : 8;
    const uint64_t body = uint64_t{file.transitions} * (width + 1) + uint64_t{file.types} * 6 +
                          file.chars + uint64_t{file.leaps} * (width + 4) + file.isstd + file.isut;
    if (body > size - at) return false;
    if (pass == 0 && head[4] != '\0') {  // a later version: its 64-bit data follow the first
      at += static_cast<size_t>(body);
      continue;
    }
    file.width = static_cast<int>(width);
    file.times = bytes + at;
    file.indexes = file.times + size_t{file.transitions} * width;
    file.type_records = file.indexes + file.transitions;
    const unsigned char* names = file.type_records + size_t{file.types} * 6;
    file.leap_records = names + file.chars;
    file.isstd_flags = file.leap_records + size_t{file.leaps} * (width + 4);
    file.isut_flags = file.isstd_flags + file.isstd;
    at += static_cast<size_t>(body);
    break;
  }
  for (uint32_t i = 0; i < file.transitions; ++i) {
    if (file.indexes[i] >= file.types) return false;
  }
  for (uint32_t type = 0; type < file.types; ++type) {
    if (file.type_records[type * 6 + 4] > 1 || file.type_records[type * 6 + 5] > file.chars) {
      return false;
    }
  }
  file.rule = nullptr;
  file.rule_length = 0;
  if (file.width == 8) {
    // A line feed, the rule, and one byte more (its line feed): the file is
    // refused without the two bytes, and the rule left out when the first
    // is no line feed or it is empty.
    const size_t left = size - at;
    if (left < 2) return false;
    if (bytes[at] == '\n') {
      const char* rule = reinterpret_cast<const char*>(bytes + at + 1);
      const void* nul = memchr(rule, '\0', left - 2);
      file.rule_length =
          nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - rule) : left - 2;
      if (file.rule_length > 0) file.rule = rule;
    }
  }
  return true;
}

// The offsets of standard and of daylight saving time that a file's rules
// use: those of the last transitions to each.
void rule_offsets(const ZoneFile& file, int64_t& standard, int64_t& summer) {
  if (file.transitions == 0) {
    standard = summer = file.type_offset(0);
    return;
  }
  bool standard_set = false, summer_set = false;
  standard = summer = 0;
  for (uint32_t i = file.transitions; i-- > 0;) {
    const uint32_t type = file.type_of(i);
    if (!standard_set && !file.type_dst(type)) {
      standard_set = true;
      standard = file.type_offset(type);
    } else if (!summer_set && file.type_dst(type)) {
      summer_set = true;
      summer = file.type_offset(type);
    }
    if (standard_set && summer_set) break;
  }
  if (!summer_set) summer = standard;
}

// The time zone being read: a file in the buffer, a POSIX rule, or the
// rules of the default-rules file moved to a rule's offsets.
struct Zone {
  enum Kind : uint8_t { utc, rule, file, moved_file } kind = utc;
  PosixZone posix;
  ZoneFile zone_file;
  int64_t standard = 0, summer = 0;  // moved_file: the offsets it was moved to
};

// Reads a zone file into buffer; false when it cannot be read or is too
// large to be one.
bool load_file(const char* path, unsigned char* buffer, size_t& size) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  size = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + size, file_room - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
    if (size == file_room) {
      ok = false;  // no zone file is so large
      break;
    }
  }
  ::close(fd);
  return ok;
}

// name as a path: absolute, or under TZDIR.
bool zone_path(const char* name, char* path, size_t room) {
  if (name[0] == '/') {
    if (strlen(name) >= room) return false;
    strcpy(path, name);
    return true;
  }
  const char* dir = getenv("TZDIR");
  if (dir == nullptr || *dir == '\0') dir = "/usr/share/zoneinfo";
  const size_t dir_length = strlen(dir), name_length = strlen(name);
  if (dir_length + 1 + name_length >= room) return false;
  memcpy(path, dir, dir_length);
  path[dir_length] = '/';
  memcpy(path + dir_length + 1, name, name_length + 1);
  return true;
}

// The zone file of name, read into buffer.
bool read_named_file(const char* name, unsigned char* buffer, ZoneFile& file) {
  char path[4096];
  size_t size;
  return zone_path(name, path, sizeof path) && load_file(path, buffer, size) &&
         read_zone_file(buffer, size, file);
}

// True when the default-rules file can be read, in a buffer of its own
// (only a zone file's own rule can call for it, while the zone file is in
// the caller's).
__attribute__((noinline)) bool default_rules_readable() {
  unsigned char bytes[file_room];
  ZoneFile defaults;
  return read_named_file("posixrules", bytes, defaults) && defaults.types >= 2;
}

// Reads a POSIX rule. Where it names daylight saving time but gives no
// rules, the rules are those of the default-rules file ("posixrules" in
// TZDIR), moved to its offsets: then zone is that file, read into buffer.
// Without a buffer the rule is a zone file's own, read after its last
// transition, and its rules are then left as they are.
void read_rule(const char* tz, Zone& zone, unsigned char* buffer) {
  PosixZone& posix = zone.posix;
  posix = PosixZone{};
  zone.kind = Zone::rule;
  if (!parse_name(tz) || !parse_offset(tz, 0, posix)) return;
  if (*tz == '\0') {
    posix.half[1].offset = posix.half[0].offset;  // no daylight saving time
    return;
  }
  if (parse_name(tz)) {
    parse_offset(tz, 1, posix);
    if (*tz == '\0' || (tz[0] == ',' && tz[1] == '\0')) {
      if (buffer == nullptr) {
        if (default_rules_readable()) return;
      } else {
        ZoneFile defaults;
        if (read_named_file("posixrules", buffer, defaults) && defaults.types >= 2) {
          zone.kind = Zone::moved_file;
          zone.zone_file = defaults;
          zone.standard = posix.half[0].offset;
          zone.summer = posix.half[1].offset;
          return;
        }
      }
    }
  }
  if (parse_rule(tz, 0, posix)) parse_rule(tz, 1, posix);
}

// The offset of a zone file's rule after its last transition; false to use
// the last transition's type.
bool file_rule_offset(const ZoneFile& file, int64_t now, int64_t& offset) {
  char rule[512];
  if (file.rule == nullptr || file.rule_length >= sizeof rule) return false;
  memcpy(rule, file.rule, file.rule_length);
  rule[file.rule_length] = '\0';
  int64_t year;
  if (!utc_year(now, year)) return false;
  Zone inner;
  read_rule(rule, inner, nullptr);
  return posix_offset(inner.posix, now, offset);
}

// The leap seconds counted by now in a file that counts them.
int64_t leap_correction(const ZoneFile& file, int64_t now) {
  const size_t record = static_cast<size_t>(file.width) + 4;
  for (uint32_t i = file.leaps; i-- > 0;) {
    const unsigned char* leap = file.leap_records + i * record;
    if (now >= big_endian(leap, file.width)) return big_endian(leap + file.width, 4);
  }
  return 0;
}

bool file_offset(const ZoneFile& file, int64_t now, int64_t& offset) {
  uint32_t type;
  if (file.transitions == 0 || now < file.time(0)) {
    // Before the first transition: the first type of standard time (or the
    // first type, where all are of daylight saving time).
    type = 0;
    while (type < file.types && file.type_dst(type)) ++type;
    if (type == file.types) type = 0;
  } else if (now >= file.time(file.transitions - 1)) {
    if (file_rule_offset(file, now, offset)) {
      offset -= leap_correction(file, now);
      return true;
    }
    type = file.type_of(file.transitions - 1);
  } else {
    uint32_t low = 0, high = file.transitions - 1;  // time(low) <= now < time(high)
    while (low + 1 < high) {
      const uint32_t middle = low + (high - low) / 2;
      if (now < file.time(middle)) {
        high = middle;
      } else {
        low = middle;
      }
    }
    type = file.type_of(low);
  }
  offset = file.type_offset(type) - leap_correction(file, now);
  return true;
}

// The default-rules file moved to a rule's offsets: each transition moved
// by the difference between the file's offset and the rule's for the time
// it is written in (none for one in UTC), and its type made the rule's
// standard or daylight saving time. After the last transition the file's
// own rule decides, with its own offsets, as the C library has it.
bool moved_file_offset(const Zone& zone, int64_t now, int64_t& offset) {
  const ZoneFile& file = zone.zone_file;
  int64_t file_standard, file_summer;
  rule_offsets(file, file_standard, file_summer);
  // The C library moves a transition written in summer time by the rule's
  // offset alone, as if the file's were 0: measured so, against its
  // localtime_r(), for rules east and west of UTC.
  file_summer = 0;
  bool wall_summer = false;  // the wall clock's time before each transition
  bool summer_now = false;   // the time of the last transition at or before now
  int64_t first = 0, last = 0;
  for (uint32_t i = 0; i < file.transitions; ++i) {
    const uint32_t type = file.type_of(i);
    int64_t t = file.time(i);
    if (!file.type_ut(type)) {
      t += wall_summer && !file.type_std(type) ? zone.summer - file_summer
                                               : zone.standard - file_standard;
    }
    wall_summer = file.type_dst(type);
    if (i == 0) first = t;
    last = t;
    if (t <= now) summer_now = wall_summer;
  }
  if (file.transitions == 0 || now < first) {
    offset = zone.standard;
  } else if (now < last || !file_rule_offset(file, now, offset)) {
    offset = summer_now ? zone.summer : zone.standard;
  }
  offset -= leap_correction(file, now);
  return true;
}

}  // namespace

namespace {
Zone loaded;
}  // namespace

void load_time_zone(unsigned char* buffer) {
  const char* tz = getenv("TZ");
  if (tz != nullptr && *tz == '\0') tz = "Universal";
  if (tz != nullptr && *tz == ':') ++tz;
  const bool unset = tz == nullptr || *tz == '\0';
  if (unset) tz = "/etc/localtime";
  loaded.kind = Zone::utc;
  if (read_named_file(tz, buffer, loaded.zone_file)) {
    loaded.kind = Zone::file;
  } else if (!unset && strcmp(tz, "/etc/localtime") != 0) {
    read_rule(tz, loaded, buffer);
  }
}

bool loaded_time_zone_offset(int64_t now, int64_t& offset) {
  int64_t year;
  if (!utc_year(now, year)) return false;
  switch (loaded.kind) {
    case Zone::utc: offset = 0; return true;
    case Zone::rule: return posix_offset(loaded.posix, now, offset);
    case Zone::file: return file_offset(loaded.zone_file, now, offset);
    case Zone::moved_file: return moved_file_offset(loaded, now, offset);
  }
  return false;
}

// Not inlined, and its buffer in static storage: on the stack, the 64 KiB
// would put the frames below it on pages of their own, two more pages of
// stack for a run to fault in. The zone read is kept in one place already
// (loaded), so a program asks for it from one thread at a time.
__attribute__((noinline)) bool local_time_offset(int64_t now, int64_t& offset) {
  static unsigned char buffer[time_zone_room];
  load_time_zone(buffer);
  return loaded_time_zone_offset(now, offset);
}

}  // namespace zorv
