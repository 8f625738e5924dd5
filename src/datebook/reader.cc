#include "datebook/reader.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "date/gregorian.h"
#include "datebook/day_pieces.h"
#include "datebook/repeats.h"
#include "platform/printable.h"
#include "platform/processors.h"
#include "platform/text_reader.h"

namespace zorv {

void hand_on_piece(const char* piece, size_t length, Place place, DatebookSink& sink) {
  switch (line_kind(piece[0])) {
    case EntryKind::message: {
      const char* text;
      const size_t text_length = message_text(piece, length, text);
      sink.plain_line();
      sink.message(text, text_length);
      break;
    }
    case EntryKind::birthday:
    case EntryKind::event:
    case EntryKind::reminder: {
      // A reminder without a rule is a comment.
      RecordLine record;
      if (read_record_line(piece, length, record)) {
        sink.record(record, place);
      } else {
        sink.plain_line();
      }
      break;
    }
    case EntryKind::comment:
      if (is_clause_line(piece, length)) {
        sink.clause_line(piece, length, place);
      } else {
        sink.plain_line();
        if (piece[0] == directive_letter) {
          // One that does not read changes nothing: the warning above holds.
          const Directive directive = read_directive(piece, length);
          if (directive.kind == DirectiveKind::warn) sink.warn_directive(directive.warn);
        }
      }
      break;
  }
}

bool ends_before(const DatebookSink& sink, const char* piece, size_t length) {
  return sink.full() && !(is_clause_line(piece, length) && sink.wants_clause_lines());
}

namespace {

// The place of the piece after one that starts at place, the reader now
// standing after it.
Place after(const char* piece, size_t length, Place place, const TextStream& reader) {
  return piece[length - 1] == '\n' ? Place{place.line + 1, 1, reader.offset()}
                                   : Place{place.line, place.column + length, reader.offset()};
}

ReadOutcome outcome_of(const TextStream& reader) {
  if (reader.not_regular()) return ReadOutcome{ReadStatus::not_regular, 0};
  return reader.error() != 0 ? ReadOutcome{ReadStatus::read_error, reader.error()}
                             : ReadOutcome{ReadStatus::read, 0};
}

// The pieces for the day from the stream on, handed to the sink while it
// wants more. False once it is full: the file ends, the piece just read
// discarded (and so are the lines for other days passed over before it).
bool deliver_for_day(TextStream& stream, const DayDigits& digits, DayGroup& group,
                     DatebookSink& sink) {
  const char* piece;
  size_t length;
  while (next_piece_for_day(stream, digits, group, piece, length)) {
    if (ends_before(sink, piece, length)) return false;
    hand_on_piece(piece, length, Place{0, 0, 0}, sink);
  }
  return true;
}

// A big file is read in parts at once, each on a processor of its own: the
// kernel's copy of one part overlaps the scan of the others, and a datebook
// of 45 MB is read in less time than one thread takes only to read() it.
// Two copies at once already share the machine's memory bandwidth, so that
// each runs slower than one alone; four parts take it further. Below a few
// MiB the threads cost more than they save.
PartRule part_rule{uint64_t{3} << 20, uint64_t{1} << 20, 4};

// A stretch of an open file, [at, end), as a TextStream source: pread(), so
// that the parts share the file. It ends early once stop is set.
struct FilePart {
  int fd;
  uint64_t at;
  uint64_t end;
  const std::atomic<bool>* stop;

  static ssize_t read(void* context, char* buffer, size_t size) {
    FilePart& part = *static_cast<FilePart*>(context);
    const uint64_t left = part.end - part.at;
    if (left == 0 || (part.stop != nullptr && part.stop->load(std::memory_order_relaxed))) return 0;
    const ssize_t n =
        pread(part.fd, buffer, size < left ? size : left, static_cast<off_t>(part.at));
    if (n > 0) part.at += static_cast<uint64_t>(n);
    return n;
  }
};

// Where a part starts: the first line start at or after from, found in at
// most room bytes from it read into buffer. 0 when there is none so near
// (a line that long, or none after it) or the read fails.
uint64_t find_cut(int fd, uint64_t size, uint64_t from, char* buffer, size_t room) {
  constexpr size_t step = 4096;  // a page: most lines end well within it
  uint64_t at = from;
  const uint64_t last = at + room;
  while (at < size && at < last) {
    const uint64_t left = (size < last ? size : last) - at;
    const ssize_t n = pread(fd, buffer, left < step ? left : step, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    // The first line feed whose next line is no attribute line: a record
    // and its attribute lines are never cut apart.
    const char* const end = buffer + n;
    for (const char* look = buffer; look < end;) {
      const char* feed =
          static_cast<const char*>(memchr(look, '\n', static_cast<size_t>(end - look)));
      if (feed == nullptr) break;
      const uint64_t cut = at + static_cast<uint64_t>(feed - buffer) + 1;
      if (cut >= size) return 0;
      if (feed + 1 < end) {
        if (feed[1] != clause_line_letter) return cut;
      } else {
        char next;
        ssize_t got;
        do {
          got = pread(fd, &next, 1, static_cast<off_t>(cut));
        } while (got < 0 && errno == EINTR);
        if (got != 1) return 0;
        if (next != clause_line_letter) return cut;
      }
      look = feed + 1;
    }
    at += static_cast<uint64_t>(n);
  }
  return 0;
}

// A part after the first, read on a thread of its own. The pieces that can
// change what is shown (every one but a comment's) are kept in order, a
// length byte and the bytes each, while they fit; where the next does not,
// the thread stops and leaves it waiting, and the stream stands after it.
// A part no thread could be had for is read in its turn, as the first is.
struct LaterPart {
  LaterPart(char* buffer, size_t size, const DayDigits& day, const FilePart& part)
      : stream(buffer, size), digits(&day), source(part) {}

  TextStream stream;
  DayGroup group;
  int32_t entry_warn = 0;  // the warning it was read as if it held at its start
  const DayDigits* digits;
  FilePart source;
  std::atomic<bool> stop{false};  // nothing more is wanted
  pthread_t thread{};
  bool started = false;  // on a thread of its own
  bool joined = false;
  bool ended = false;  // read to its end: nothing waits
  const char* waiting = nullptr;
  size_t waiting_length = 0;
  size_t used = 0;
  unsigned char kept[32 * 1024];

  static void* read(void* context) {
    LaterPart& part = *static_cast<LaterPart*>(context);
    part.stream.open(FilePart::read, &part.source, TextStream::Start::inside);
    const char* piece;
    size_t length;
    bool plain = false;  // the last piece kept stands for a comment
    while (next_piece_for_day(part.stream, *part.digits, part.group, piece, length)) {
      // A comment is kept as one byte, and one for a run of them: it only
      // ends the attribute lines of the record before it.
      if (line_kind(piece[0]) == EntryKind::comment && !is_clause_line(piece, length) &&
          piece[0] != directive_letter) {
        if (plain) continue;
        piece = "#";
        length = 1;
      }
      plain = piece[0] == '#' && length == 1;
      if (part.used + 1 + length > sizeof part.kept) {
        part.waiting = piece;
        part.waiting_length = length;
        return nullptr;
      }
      part.kept[part.used++] = static_cast<unsigned char>(length);
      memcpy(part.kept + part.used, piece, length);
      part.used += length;
    }
    part.ended = true;
    return nullptr;
  }

  // Hands on what the thread kept and reads on from where it stopped (or
  // the whole part, read here); false once the sink is full.
  bool deliver(DatebookSink& sink) {
    if (!started) {
      stream.open(FilePart::read, &source, TextStream::Start::inside);
      return deliver_for_day(stream, *digits, group, sink);
    }
    for (const unsigned char* at = kept; at < kept + used;) {
      const size_t length = *at++;
      const char* piece = reinterpret_cast<const char*>(at);
      if (ends_before(sink, piece, length)) return false;
      hand_on_piece(piece, length, Place{0, 0, 0}, sink);
      at += length;
    }
    if (ended) return true;
    if (ends_before(sink, waiting, waiting_length)) return false;
    hand_on_piece(waiting, waiting_length, Place{0, 0, 0}, sink);
    return deliver_for_day(stream, *digits, group, sink);
  }
};

// The whole file in the reader's buffer, from its start, where no cut or
// thread could be had (a cut was looked for in the buffer).
ReadOutcome read_in_one_part(TextReader& reader, const DayDigits& digits, DatebookSink& sink) {
  FilePart whole{reader.fd(), 0, reader.known_size(), nullptr};
  TextStream stream(reader.buffer(), reader.buffer_size());
  stream.use_scan(reader.scan());
  stream.open(FilePart::read, &whole);
  DayGroup group;
  deliver_for_day(stream, digits, group, sink);
  return outcome_of(stream);
}

// Reads the file in parts cut at line starts, each in a share of the
// reader's buffer: the first here, the others on threads. Their pieces are
// handed on in the order of the parts, with the same rule for a sink that
// fills: pieces depend only on where lines start, so the sink is handed
// what one reading of the file would hand it. Where there is no cut or no
// thread to be had, the file is read in one part; false, nothing read,
// where there is no other processor.
bool deliver_in_parts(TextReader& reader, const DayDigits& digits, DatebookSink& sink,
                      ReadOutcome& outcome) {
  const int fd = reader.fd();
  const uint64_t size = reader.known_size();
  cpu_set_t others;
  if (!other_processors(others)) return false;
  uint64_t wanted = size / part_rule.part_size;
  if (wanted > part_rule.most) wanted = part_rule.most;
  if (wanted > uint64_t{1} + static_cast<uint64_t>(CPU_COUNT(&others))) {
    wanted = uint64_t{1} + static_cast<uint64_t>(CPU_COUNT(&others));
  }
  char* const buffer = reader.buffer();
  const size_t share = reader.buffer_size() / wanted / 64 * 64;

  // Where each part starts; a cut that a long line carries past the next
  // one's start is left out, and the parts are fewer.
  uint64_t starts[max_parts];
  size_t parts = 1;
  starts[0] = 0;
  for (uint64_t i = 1; i < wanted; ++i) {
    const uint64_t cut = find_cut(fd, size, size / wanted * i, buffer, share);
    if (cut > starts[parts - 1]) starts[parts++] = cut;
  }
  if (parts == 1) {
    outcome = read_in_one_part(reader, digits, sink);
    return true;
  }
  // The first byte of each part after the first, which tells whether the
  // line before it has attribute lines.
  int first_bytes[max_parts] = {-1, -1, -1, -1};
  for (size_t i = 1; i < parts; ++i) {
    char byte;
    ssize_t n;
    do {
      n = pread(fd, &byte, 1, static_cast<off_t>(starts[i]));
    } while (n < 0 && errno == EINTR);
    first_bytes[i] = n == 1 ? static_cast<unsigned char>(byte) : clause_line_letter;
  }

  // The warning the directives at the top of the file give, which a later
  // part is read as if it held at its start: the common case, a directive
  // above all records. Where another holds there, the part is read again.
  int32_t top_warn = 0;
  {
    char top[4096];
    ssize_t n;
    do {
      n = pread(fd, top, sizeof top, 0);
    } while (n < 0 && errno == EINTR);
    for (ssize_t at = 0; at < n;) {
      const char* line = top + at;
      const char* feed = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(n - at)));
      if (feed == nullptr) break;
      if (line[0] == directive_letter) {
        const Directive directive = read_directive(line, static_cast<size_t>(feed - line) + 1);
        if (directive.kind == DirectiveKind::warn) top_warn = directive.warn;
      }
      at = feed + 1 - top;
    }
  }

  // The later parts, made in place: each holds a stream over its share.
  alignas(LaterPart) unsigned char room[sizeof(LaterPart) * (max_parts - 1)];
  LaterPart* const later = reinterpret_cast<LaterPart*>(room);  // later[0] is the second part
  size_t threads = 0;
  // The stretch of the file a later part reads, and the byte after it.
  const auto source_of = [&](size_t i) {
    return FilePart{fd, starts[i], i + 1 < parts ? starts[i + 1] : size, nullptr};
  };
  const auto followed_by = [&](size_t i) { return i + 1 < parts ? first_bytes[i + 1] : -1; };
  for (size_t i = 1; i < parts; ++i) {
    LaterPart& part =
        *new (&later[i - 1]) LaterPart(buffer + i * share, share, digits, source_of(i));
    part.source.stop = &part.stop;
    part.group.warn = part.entry_warn = top_warn;
    part.stream.use_scan(reader.scan());
    part.stream.set_followed_by(followed_by(i));
    part.started = start_elsewhere(part.thread, others, LaterPart::read, &part);
    threads += part.started;
  }
  // Each part made is taken apart on the way out, its thread joined first.
  struct Ending {
    LaterPart* later;
    size_t parts;
    ~Ending() {
      for (size_t i = 1; i < parts; ++i) {
        if (later[i - 1].started && !later[i - 1].joined)
          pthread_join(later[i - 1].thread, nullptr);
        later[i - 1].~LaterPart();
      }
    }
  } ending{later, parts};
  if (threads == 0) {
    outcome = read_in_one_part(reader, digits, sink);
    return true;
  }

  FilePart first_source{fd, 0, starts[1], nullptr};
  TextStream first(buffer, share);
  first.use_scan(reader.scan());
  first.set_followed_by(first_bytes[1]);
  first.open(FilePart::read, &first_source);
  DayGroup group;
  bool wants_more = deliver_for_day(first, digits, group, sink) && first.error() == 0;
  outcome = outcome_of(first);
  int32_t warn = group.warn;  // what the directives before the next part give
  for (size_t i = 1; i < parts; ++i) {
    LaterPart& part = later[i - 1];
    if (!wants_more) {
      for (size_t j = i; j < parts; ++j) later[j - 1].stop.store(true, std::memory_order_relaxed);
      break;
    }
    if (part.started) {
      // A part read as if another warning held at its start passed over
      // records that may be announced, or counted some that are not: it is
      // read again.
      if (warn != part.entry_warn) part.stop.store(true, std::memory_order_relaxed);
      pthread_join(part.thread, nullptr);
      part.joined = true;
    }
    if (warn != part.entry_warn) {
      part.source = source_of(i);
      part.stream.open(FilePart::read, &part.source, TextStream::Start::inside);
      part.stream.set_followed_by(followed_by(i));
      part.group.at = part.group.used = 0;
      part.group.announced = 0;
      part.group.warn = warn;
      wants_more =
          deliver_for_day(part.stream, digits, part.group, sink) && part.stream.error() == 0;
    } else {
      wants_more = part.deliver(sink) && part.stream.error() == 0;
    }
    outcome = outcome_of(part.stream);
    warn = part.group.warn;
  }
  outcome.parts = static_cast<uint8_t>(parts);
  return true;
}

ReadOutcome deliver(TextReader& reader, DatebookSink& sink, const ShownDate* day) {
  sink.file_start();
  sink.plain_line();  // nothing above the first line
  if (day != nullptr) {
    const ReminderDay reminders = reminder_day(*day, sink.wants_reminders());
    DayDigits digits = day_digits(*day);
    digits.reminders = &reminders;
    digits.birthdays = sink.wants_birthdays();
    digits.events = sink.wants_events();
    ReadOutcome in_parts;
    if (reader.known_size() >= part_rule.from && reader.known_size() / part_rule.part_size >= 2 &&
        deliver_in_parts(reader, digits, sink, in_parts)) {
      return in_parts;
    }
    DayGroup group;
    deliver_for_day(reader, digits, group, sink);
  } else {
    const char* piece;
    size_t length;
    Place place{1, 1, reader.offset()};
    while (reader.next_line(piece, length)) {
      if (ends_before(sink, piece, length)) break;
      hand_on_piece(piece, length, place, sink);
      place = after(piece, length, place, reader);
    }
  }
  return outcome_of(reader);
}

ReadOutcome open_reader(TextStream& reader, int dir_fd, const char* path,
                        TextStream::Check check = TextStream::Check::now) {
  switch (reader.open(path, dir_fd, check)) {
    case OpenStatus::opened: return ReadOutcome{ReadStatus::read, 0};
    case OpenStatus::cannot_open: return ReadOutcome{ReadStatus::cannot_open, errno};
    case OpenStatus::not_regular: break;
  }
  return ReadOutcome{ReadStatus::not_regular, 0};
}

// The reading of a file the reader has opened (as opened says), closed
// once read.
ReadOutcome read_opened(TextReader& reader, const ReadOutcome& opened, DatebookSink& sink,
                        const ShownDate* day) {
  if (opened.status != ReadStatus::read) return opened;
  const ReadOutcome read = deliver(reader, sink, day);
  reader.close();
  return read;
}

void deliver_pieces(TextStream& reader, PieceSink& sink) {
  const char* piece;
  size_t length;
  Place place{1, 1, reader.offset()};
  while (reader.next_line(piece, length) && sink.piece(piece, length, place)) {
    place = after(piece, length, place, reader);
  }
}

// Bytes in memory as a TextStream source.
struct MemorySource {
  const char* bytes;
  size_t size;
  size_t at = 0;

  static ssize_t read(void* context, char* buffer, size_t size) {
    MemorySource& self = *static_cast<MemorySource*>(context);
    const size_t left = self.size - self.at;
    const size_t n = size < left ? size : left;
    memcpy(buffer, self.bytes + self.at, n);
    self.at += n;
    return static_cast<ssize_t>(n);
  }
};

}  // namespace

int32_t days_ahead(EntryKind kind, int32_t month, int32_t day, const ShownDate& date) {
  RecordLine record;
  record.kind = kind;
  record.month = month;
  record.day = day;
  // This year and the next (1 A.D. after 1 B.C., the year -1).
  for (const int32_t year : {date.year, date.year == -1 ? 1 : date.year + 1}) {
    int32_t m, d;
    if (!shown_in_year(record, year, m, d)) continue;
    const int32_t ahead = julian_day_number(year, m, d) - date.jdn;
    if (ahead > 0) return ahead;
  }
  return 0;
}

void make_days_ahead(const ShownDate& date, DaysAhead& ahead) {
  for (int32_t month = 0; month <= 12; ++month) {
    for (int32_t day = 0; day <= 31; ++day) {
      ahead.days[month][day] =
          month == 0 || day == 0
              ? 0
              : static_cast<uint16_t>(days_ahead(EntryKind::birthday, month, day, date));
    }
  }
}

DayDigits day_digits(const ShownDate& date) {
  const uint32_t today = date_columns(date.month, date.day);
  int32_t month, day;
  return DayDigits{
      today, leap_birthdays_shown_on(date, month, day) ? date_columns(month, day) : today, nullptr};
}

uint32_t date_columns(int32_t month, int32_t day) {
  const char digits[4] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
                          static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)};
  uint32_t columns;
  memcpy(&columns, digits, 4);
  return columns;
}

namespace {

// Hands on the next piece of a group read whole; false when none is left.
bool group_piece(DayGroup& group, const char*& piece, size_t& length) {
  if (group.at >= group.used) {
    group.at = group.used = 0;
    return false;
  }
  length = group.bytes[group.at];
  piece = reinterpret_cast<const char*>(group.bytes + group.at + 1);
  group.at += 1 + length;
  return true;
}

bool add_to_group(DayGroup& group, const char* piece, size_t length) {
  if (group.used + 1 + length > DayGroup::room) return false;
  group.bytes[group.used] = static_cast<unsigned char>(length);
  memcpy(group.bytes + group.used + 1, piece, length);
  group.used += 1 + length;
  return true;
}

// A piece for another day that attribute lines may follow (the next byte
// may be '+'): reads them into the group with it. True, with the first of
// its pieces, when they are to be handed on; false when the whole group is
// passed over.
bool read_group(TextStream& reader, const DayDigits& day, DayGroup& group, const char*& piece,
                size_t& length) {
  group.at = group.used = 0;
  add_to_group(group, piece, length);
  bool whole = true;
  while (reader.next_may_start_with(clause_line_letter)) {
    const char* next;
    size_t next_length;
    if (!reader.next_line(next, next_length)) break;
    if (!is_clause_line(next, next_length)) {
      reader.unread_piece();
      break;
    }
    if (!add_to_group(group, next, next_length)) {
      // Too many to judge at once: handed on as they are, the rest after.
      reader.unread_piece();
      whole = false;
      break;
    }
  }
  if (group.used == 1 + static_cast<size_t>(group.bytes[0])) {
    // No attribute line after all: the piece is for another day.
    group.at = group.used = 0;
    return false;
  }
  if (whole) {
    if (!group_can_show(group, day)) {
      group.at = group.used = 0;
      return false;
    }
  }
  return group_piece(group, piece, length);
}

// The reading's table of the days ahead, made the first time it is asked
// for (a file with a warning).
const DaysAhead& days_ahead_of(DayGroup& group, const ShownDate& date) {
  if (!group.ahead_made) {
    make_days_ahead(date, group.ahead);
    group.ahead_made = true;
  }
  return group.ahead;
}

// An attribute line met in the skip, out of its loop: rare beside the
// lines it passes over, and kept from taking their registers.
__attribute__((noinline, cold)) bool attribute_line_passes(const char* above, const char* line,
                                                           size_t length, const DayDigits& day,
                                                           DayGroup& group) {
  if (is_attribute_line_for_another_day(above, line, length, day.reminders)) return true;
  // A birthday's or an event's warning: it passes when the record is not
  // announced on the day by it. A line with anything else, or that does
  // not read, is judged with the record's other lines.
  const char kind = static_cast<char>(above[0] | 0x20);
  if (day.reminders == nullptr || (kind != 'b' && kind != 's')) return false;
  if (!(kind == 'b' ? day.birthdays : day.events)) return true;
  const int32_t warn = warning_alone(line, length);
  if (warn == 0) return false;
  int32_t month, d;
  if (!columns_month_day(above, month, d)) return true;
  // An event of 29 February comes in leap years only: worked out.
  const int32_t ahead = kind == 's' && month == 2 && d == 29
                            ? days_ahead(EntryKind::event, month, d, day.reminders->date)
                            : days_ahead_of(group, day.reminders->date).days[month][d];
  return ahead == 0 || ahead > warn;
}

// True for a record line under a directive's warning that is announced on
// the day by it: a birthday or an event of a kind kept, whose day is
// within the warning. (A line attribute lines follow is judged with them.)
bool announced_by_directive(const char* piece, size_t length, const DayDigits& day, int32_t warn) {
  const EntryKind kind = line_kind(piece[0]);
  if (!(kind == EntryKind::birthday ? day.birthdays : kind == EntryKind::event && day.events)) {
    return false;
  }
  RecordLine record;
  if (day.reminders == nullptr || !read_record_line(piece, length, record)) return false;
  const int32_t ahead = days_ahead(kind, record.month, record.day, day.reminders->date);
  return ahead != 0 && ahead <= warn;
}

template <bool fast>
bool next_for_day(TextStream& reader, const DayDigits& day, DayGroup& group, const char*& piece,
                  size_t& length) {
  if (group_piece(group, piece, length)) return true;
  for (;;) {
    bool owner = false;  // the skip stopped at a line for another day, for its attribute lines
    // Under a directive's warning, until as many records are announced as
    // a run keeps, the lines within it are read too.
    const bool warned = group.warn > 0 && group.announced < entry_table_max;
    if (fast && warned) {
      if (day.reminders != nullptr) {
        const DaysAhead& ahead = days_ahead_of(group, day.reminders->date);
        const int32_t warn = group.warn;
        owner = reader.skip_whole_lines<dated_line_min, clause_line_letter>(
            [&day, &ahead, warn](const char* line, size_t) {
              return is_dated_beyond_warning(line, day, ahead, warn);
            },
            [&day, &group](const char* above, const char* line, size_t line_length) {
              return attribute_line_passes(above, line, line_length, day, group);
            });
      }
    }
    if (fast && !warned) {
      // One comparison a line on the days that show only their own
      // records: the skip is the hot loop of a large datebook. A
      // reminder's line is judged only when the line is not for another
      // day already (so never on the way of the others). Attribute lines
      // are passed over with the line above them when none holds a word
      // that could bring a reminder to the day; else the skip stops at
      // that line, for read_group() to judge them all.
      const ReminderDay* reminders = day.reminders;
      const auto attribute_skippable = [&day, &group](const char* above, const char* line,
                                                      size_t line_length) {
        return attribute_line_passes(above, line, line_length, day, group);
      };
      if (day.also == day.today) {
        owner = reader.skip_whole_lines<dated_line_min, clause_line_letter>(
            [today = day.today, reminders](const char* line, size_t line_length) {
              return is_dated_for_another_day(line, DayDigits{today, today, nullptr}) ||
                     is_reminder_for_another_day(line, line_length, reminders);
            },
            attribute_skippable);
      } else {
        owner = reader.skip_whole_lines<dated_line_min, clause_line_letter>(
            [day](const char* line, size_t line_length) {
              return is_dated_for_another_day(line, day) ||
                     is_reminder_for_another_day(line, line_length, day.reminders);
            },
            attribute_skippable);
      }
    }
    if (!reader.next_line(piece, length)) return false;
    // A directive's second column is a space: never a line for another
    // day, so never passed over in the skip either.
    if (piece[0] == directive_letter) {
      const Directive directive = read_directive(piece, length);
      if (directive.kind == DirectiveKind::warn) {
        group.warn = directive.warn;
        return true;
      }
    }
    if (warned && !owner) {
      // Within the warning, or a line it does not look at: a reminder, a
      // message, a comment, an attribute line.
      if (length < dated_line_min || !is_dated_for_another_day(piece, day)) return true;
      if (!reader.next_may_start_with(clause_line_letter)) {
        if (!announced_by_directive(piece, length, day, group.warn)) continue;
        ++group.announced;
        return true;
      }
    } else if (!owner && !is_for_another_day(piece, length, day)) {
      return true;
    }
    if (reader.next_may_start_with(clause_line_letter) &&
        read_group(reader, day, group, piece, length)) {
      return true;
    }
  }
}

}  // namespace

bool next_piece_for_day(TextStream& reader, const DayDigits& day, DayGroup& group,
                        const char*& piece, size_t& length) {
  return next_for_day<true>(reader, day, group, piece, length);
}

bool next_piece_for_day_by_pieces(TextStream& reader, const DayDigits& day, DayGroup& group,
                                  const char*& piece, size_t& length) {
  return next_for_day<false>(reader, day, group, piece, length);
}

bool group_can_show(const DayGroup& group, const DayDigits& day) {
  // Only a reminder's clauses change its days: a birthday, an event or a
  // comment for another day stays there, and what is below it with it.
  if (day.reminders == nullptr) return true;  // nothing to judge by: handed on
  if (group.used == 0) return false;
  const char* first = reinterpret_cast<const char*>(group.bytes + 1);
  const size_t first_length = group.bytes[0];
  if (first_length == 0) return false;
  const size_t clauses_at = 1 + first_length;
  // A record warned ahead, by its own clause or by a directive, may be
  // announced: a reminder is handed on for the day's reading to judge, a
  // birthday or an event when its day is within the warning.
  const EntryKind kind = line_kind(first[0]);
  if (kind == EntryKind::birthday || kind == EntryKind::event) {
    Clauses clauses;
    DayExcepts none(0);
    bool fault = false;
    for (size_t at = clauses_at; at < group.used && !fault; at += 1 + group.bytes[at]) {
      fault = static_cast<bool>(read_clause_line(
          reinterpret_cast<const char*>(group.bytes + at + 1), group.bytes[at], clauses, none));
    }
    RecordLine record;
    const bool own = !fault && clauses.has(clause_warn) &&
                     read_record_line(first, first_length, record) &&
                     clause_misfit(record, clauses) == ClauseMisfit::none;
    const int32_t warn = own ? clauses.warn : group.warn;
    if (warn == 0 || !(kind == EntryKind::birthday ? day.birthdays : day.events)) return false;
    if (!own && !read_record_line(first, first_length, record)) return false;
    const int32_t ahead = days_ahead(kind, record.month, record.day, day.reminders->date);
    return ahead != 0 && ahead <= warn;
  }
  if (!day.reminders->wanted || kind != EntryKind::reminder) return false;
  if (group.warn > 0) return true;
  RecordLine record;
  if (!read_record_line(first, first_length, record)) return false;
  bool warns = false;
  return shown_with_clauses(record, group.bytes + clauses_at, group.used - clauses_at,
                            *day.reminders, &warns) ||
         warns;
}

bool shown_with_clauses(const RecordLine& reminder, const unsigned char* lines, size_t size,
                        const ReminderDay& day, bool* warns) {
  const ShownDate& date = day.date;
  const auto by_columns = [&] {
    return rule_falls_on(reminder.rule, reminder.month, reminder.day, reminder.year, day);
  };
  Clauses clauses;
  DayExcepts excepts(date.jdn);
  bool fault = false;
  for (size_t at = 0; at < size && !fault; at += 1 + lines[at]) {
    fault = static_cast<bool>(read_clause_line(reinterpret_cast<const char*>(lines + at + 1),
                                               lines[at], clauses, excepts));
  }
  if (fault || clause_misfit(reminder, clauses) != ClauseMisfit::none ||
      date.jdn < first_clause_jdn) {
    return by_columns();
  }
  if (warns != nullptr) *warns = clauses.has(clause_warn);
  // Clauses that only take days away (from, until, N times, except, every
  // in a rule's own unit, on of a daily rule) leave it on its rule's days.
  const bool adds_days = (clauses.weekend != WeekendMove::none && moves_land_on(date)) ||
                         clauses.span > 1 ||
                         (clauses.has(clause_on) && reminder.rule.repeat != 'D');
  if (!adds_days && !by_columns()) return false;
  bool shown = false;
  for_each_showing(reminder, clauses, excepts, date.jdn, [&shown](int32_t) {
    shown = true;
    return false;
  });
  return shown;
}

// Not inlined: the reader's buffer (a block) stays out of the frames of its
// callers, which would otherwise hold everything else a block further down
// the stack, on pages of their own.
__attribute__((noinline)) ReadOutcome read_datebook_at(int dir_fd, const char* path,
                                                       DatebookSink& sink, const ShownDate* day,
                                                       bool listed_as_regular) {
  TextReader reader;
  const ReadOutcome opened =
      open_reader(reader, dir_fd, path,
                  listed_as_regular ? TextStream::Check::as_listed : TextStream::Check::now);
  return read_opened(reader, opened, sink, day);
}

__attribute__((noinline)) ReadOutcome read_datebook_started(FileStart& start, DatebookSink& sink,
                                                            const ShownDate* day) {
  TextReader reader;
  const ReadOutcome opened = reader.open(start) == OpenStatus::opened
                                 ? ReadOutcome{ReadStatus::read, 0}
                                 : ReadOutcome{ReadStatus::cannot_open, start.error};
  return read_opened(reader, opened, sink, day);
}

PartRule read_in_parts(PartRule rule) {
  const PartRule was = part_rule;
  part_rule = rule;
  if (part_rule.part_size == 0) part_rule.part_size = 1;
  if (part_rule.most > max_parts) part_rule.most = max_parts;
  return was;
}

ReadOutcome read_datebook(const char* path, DatebookSink& sink, const ShownDate* day) {
  return read_datebook_at(AT_FDCWD, path, sink, day, false);
}

// The readers live on the stack, as ZORV's do (the core's rules,
// ARCHITECTURE.md).
ReadOutcome read_pieces(const char* path, PieceSink& sink) {
  TextReader reader;
  const ReadOutcome opened = open_reader(reader, AT_FDCWD, path);
  if (opened.status != ReadStatus::read) return opened;
  deliver_pieces(reader, sink);
  return outcome_of(reader);
}

void read_pieces(const char* bytes, size_t size, PieceSink& sink) {
  MemorySource source{bytes, size};
  TextReader reader;
  reader.open(MemorySource::read, &source);
  deliver_pieces(reader, sink);
}

namespace {

// A birthday of 29 February is kept on 28 February in a common year, as
// the address books keep it; an event of that day happened on it.
bool shows_leap_birthdays(int32_t year, int32_t month, int32_t day) {
  return month == 2 && day == 28 && !is_leap_year(year);
}

}  // namespace

bool leap_birthdays_shown_on(const ShownDate& date, int32_t& month, int32_t& day) {
  if (!shows_leap_birthdays(date.year, date.month, date.day)) return false;
  month = 2;
  day = 29;
  return true;
}

bool shown_in_year(const RecordLine& record, int32_t year, int32_t& month, int32_t& day) {
  month = record.month;
  day = record.day;
  if (record.kind == EntryKind::birthday && month == 2 && day == 29 &&
      shows_leap_birthdays(year, 2, 28)) {
    day = 28;
  }
  return is_valid_date(year, month, day) != 0;
}

ReminderDay reminder_day(const ShownDate& date, bool wanted) {
  ReminderDay on{wanted, date, month_length(date.year, date.month), {0, 0, 0}};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t year = date.year - 1 + k;
    if (year < first_gregorian_easter) continue;
    int32_t month, day;
    easter_sunday(year, month, day);
    on.easter[k] = julian_day_number(year, month, day);
  }
  return on;
}

bool rule_falls_on(const ReminderRule& rule, int32_t month, int32_t day, int32_t year,
                   const ReminderDay& on) {
  const ShownDate& date = on.date;
  const bool in_month = rule.month == 0 || rule.month == date.month;
  switch (rule.form) {
    case RuleForm::dated: {
      if (rule.repeat == ' ') return date.day == day && date.month == month && date.year == year;
      const int32_t days = date.jdn - julian_day_number(year, month, day);
      if (days < 0) return false;
      switch (rule.repeat) {
        case 'W': return days % 7 == 0;
        case 'F': return days % 14 == 0;
        case 'D': return true;
        case 'Y': return date.day == day && date.month == month;  // 29 February: leap years
        default: return date.day == day;  // M: months without that day are passed over
      }
    }
    case RuleForm::nth_weekday:
      if (!in_month || date.weekday != rule.weekday) return false;
      return rule.nth > 0 ? (date.day - 1) / 7 + 1 == rule.nth
                          : (on.month_length - date.day) / 7 + 1 == -rule.nth;
    case RuleForm::weekday: return in_month && date.weekday == rule.weekday;
    case RuleForm::day_of_month:
      return rule.day == -1 ? date.day == on.month_length : date.day == rule.day;
    case RuleForm::easter:
      // An offset of up to a year reaches from the Easter of the year before
      // or after.
      for (const int32_t easter : on.easter) {
        if (easter != 0 && easter + rule.offset == date.jdn) return true;
      }
      return false;
  }
  return false;
}

bool reminder_falls_on(const RecordLine& reminder, const ShownDate& date) {
  return rule_falls_on(reminder.rule, reminder.month, reminder.day, reminder.year,
                       reminder_day(date, true));
}

bool reminder_may_matter(const char* line, size_t length, const ReminderDay& on) {
  if (!on.wanted) return false;
  ReminderRule rule;
  int32_t month, day, year;
  return read_reminder_rule(line, length, rule, month, day, year) &&
         rule_falls_on(rule, month, day, year, on);
}

bool reminder_falls_in_month(const RecordLine& reminder, int32_t month) {
  const ReminderRule& rule = reminder.rule;
  switch (rule.form) {
    case RuleForm::dated:
      if (rule.repeat == ' ' || rule.repeat == 'Y') return reminder.month == month;
      return rule.repeat != 'M' || reminder.day <= month_length(2024, month);
    case RuleForm::nth_weekday:
    case RuleForm::weekday: return rule.month == 0 || rule.month == month;
    case RuleForm::day_of_month: return rule.day == -1 || rule.day <= month_length(2024, month);
    case RuleForm::easter:
      // Easter moves over 35 days: four centuries of it show every day it
      // can fall on.
      for (int32_t year = 2000; year < 2400; ++year) {
        int32_t easter_month, easter_day;
        easter_sunday(year, easter_month, easter_day);
        const int32_t number = day_number(year, easter_month, easter_day) + rule.offset;
        if (date_of_day_number(number).month == month) return true;
      }
      return false;
  }
  return false;
}

bool is_shown_on(const RecordLine& record, const ShownDate& date) {
  if (record.kind == EntryKind::reminder) return reminder_falls_on(record, date);
  int32_t month, day;
  return shown_in_year(record, date.year, month, day) && month == date.month && day == date.day;
}

bool DayReading::says_messages() const {
  return (settings_.extra_flags & (extra_birthdays | extra_events)) != 0;
}

void DayReading::message(const char* text, size_t length) {
  open_ = false;
  if (!says_messages()) return;
  fwrite(text, 1, length, out_);
  fputc('\n', out_);
}

void DayReading::record(const RecordLine& record, Place) {
  open_ = false;
  const uint8_t feature = record.kind == EntryKind::birthday ? extra_birthdays
                          : record.kind == EntryKind::event  ? extra_events
                                                             : extra_reminders;
  if ((settings_.extra_flags & feature) == 0) return;
  const size_t first = table_.count;
  keep(record);
  // Its attribute lines may follow: a reminder's change the days it is
  // shown on, and any record's its warning.
  open_ = true;
  open_fault_ = false;
  open_first_ = first;
  open_coming_ = table_.coming.count;
  open_record_ = record;
  open_clauses_ = Clauses{};
  if (record.kind == EntryKind::reminder) excepts_.clear();
  if (directive_warn_ > 0) announce_open(nullptr, directive_warn_);
}

void DayReading::clause_line(const char* line, size_t length, Place) {
  if (!open_) return;
  if (!open_fault_ && read_clause_line(line, length, open_clauses_, excepts_)) open_fault_ = true;
  keep_open();
}

namespace {

// The time of day a reminder's clauses give its showings.
void set_time(Showing& showing, const Clauses& clauses) {
  showing.timed = clauses.has(clause_at);
  showing.start_minute = clauses.start_minute;
  showing.has_end = clauses.end_minute >= 0;
  showing.end_minute = clauses.end_minute;
}

}  // namespace

void DayReading::keep_open() {
  table_.count = open_first_;
  table_.coming.count = open_coming_;
  // A record whose clauses do not all read, or do not fit it, is shown as
  // its columns say, and warned as its file's directive says; so is one on
  // a day before the year 1, which clauses do not count.
  if (open_fault_ || clause_misfit(open_record_, open_clauses_) != ClauseMisfit::none ||
      date_.jdn < first_clause_jdn) {
    keep(open_record_);
    if (directive_warn_ > 0) announce_open(nullptr, directive_warn_);
    return;
  }
  const Clauses& clauses = open_clauses_;
  const int32_t warn = clauses.has(clause_warn) ? clauses.warn : directive_warn_;
  if (open_record_.kind != EntryKind::reminder) {
    keep(open_record_);
    if (warn > 0) announce_open(nullptr, warn);
    return;
  }
  for_each_showing(open_record_, clauses, excepts_, date_.jdn, [&](int32_t span_day) {
    if (full()) return false;
    DatebookEntry& entry = table_.entries[table_.count++];
    entry = open_record_;
    Showing& showing = entry.showing;
    set_time(showing, clauses);
    if (clauses.span > 1) {
      showing.span_day = static_cast<int16_t>(span_day);
      showing.span_days = clauses.span;
    }
    return true;
  });
  if (warn > 0) announce_open(&clauses, warn);
}

void DayReading::announce_open(const Clauses* clauses, int32_t warn) {
  ComingTable& coming = table_.coming;
  if (coming.count >= entry_table_max) return;
  const RecordLine& record = open_record_;
  int32_t jdn = 0;
  if (record.kind == EntryKind::reminder) {
    if (date_.jdn < first_clause_jdn) return;
    static const Clauses none;
    const Clauses& c = clauses != nullptr ? *clauses : none;
    // Shown on the day itself, on one of a span too: today's, not coming up.
    bool shown = false;
    for_each_showing(record, c, excepts_, date_.jdn, [&shown](int32_t) {
      shown = true;
      return false;
    });
    if (shown || (clauses == nullptr && reminder_falls_on(record, date_))) return;
    // Clauses count the days of the years 1 to 9999.
    const int32_t last = julian_day_number(9999, 12, 31);
    for (int32_t k = 1; k <= warn && jdn == 0 && date_.jdn + k <= last; ++k) {
      if (reminder_starts_on(record, c, excepts_, date_.jdn + k)) jdn = date_.jdn + k;
    }
  } else {
    if (is_shown_on(record, date_)) return;
    const int32_t ahead = days_ahead(record.kind, record.month, record.day, date_);
    if (ahead > 0) jdn = date_.jdn + ahead;
  }
  if (jdn == 0 || jdn - date_.jdn > warn) return;
  ComingEntry& entry = coming.entries[coming.count++];
  entry.record = record;
  entry.jdn = jdn;
  entry.days_to_go = jdn - date_.jdn;
  entry.warn_days = warn;
  if (clauses != nullptr && record.kind == EntryKind::reminder) {
    set_time(entry.record.showing, *clauses);
  }
}

bool DayReading::keep(const RecordLine& record) {
  if (full() || !is_shown_on(record, date_)) return false;
  table_.entries[table_.count++] = record;
  return true;
}

void DayReading::cannot_open(const char* shown_path) {
  if (says_messages()) print_cannot_open(out_, shown_path);
}

void print_cannot_open(FILE* out, const char* path) {
  fputs("cannot open '", out);
  put_printable(path, strlen(path),
                [out](const char* text, size_t length) { fwrite(text, 1, length, out); });
  fputs("'\n", out);
}

void read_datebook_file(DayReading& reading, const char* path, const char* shown_path) {
  const ReadOutcome outcome = read_datebook(path, reading, &reading.date());
  if (outcome.status == ReadStatus::cannot_open || outcome.status == ReadStatus::read_error) {
    reading.cannot_open(shown_path);
  }
}

}  // namespace zorv
