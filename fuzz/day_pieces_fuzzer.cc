// Differential fuzzing of datebook reading: the same bytes, read the fast
// way (lines for other days passed over in the buffer, reads of random
// sizes, each scan the processor has) and piece by piece in one read, must
// hand on the same pieces. The first four bytes of the input choose the day,
// the scan, the read sizes and whether the datebook starts with enough
// filler to put the rest across the end of the reader's first block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "datebook/day_pieces.h"
#include "platform/text_reader.h"

using namespace zorv;

namespace {

struct Bytes {
  const std::string* bytes;
  size_t at = 0;
  uint32_t state;      // chooses the size of each read
  size_t largest = 0;  // 0: everything in one read

  static ssize_t read(void* context, char* buffer, size_t size) {
    Bytes& self = *static_cast<Bytes*>(context);
    size_t n = std::min(size, self.bytes->size() - self.at);
    if (self.largest != 0) {
      self.state = self.state * 1103515245u + 12345u;
      n = std::min(n, 1 + (self.state >> 8) % self.largest);
    }
    memcpy(buffer, self.bytes->data() + self.at, n);
    self.at += n;
    return static_cast<ssize_t>(n);
  }
};

using PieceReader = bool (*)(TextStream&, const DayDigits&, DayGroup&, const char*&, size_t&);

std::vector<std::string> pieces(Bytes source, LineByteScan scan, const DayDigits& day,
                                PieceReader next) {
  static auto reader = std::make_unique<TextReader>();
  reader->use_scan(scan);
  reader->open(Bytes::read, &source);
  // A reading's state starts anew: no group, no warning, nothing counted.
  static auto group = std::make_unique<DayGroup>();
  *group = DayGroup{};
  std::vector<std::string> handed_on;
  const char* piece;
  size_t length;
  while (next(*reader, day, *group, piece, length)) handed_on.emplace_back(piece, length);
  reader->close();
  return handed_on;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // A day of 2024 to 2027 (of the month's length), its reminders judged
  // when the second byte says so.
  const int32_t year = 2024 + (data[1] >> 6);
  const int32_t month = 1 + data[0] % 12;
  const ShownDate date = shown_date(year, month, 1 + (data[1] & 0x3F) % month_length(year, month));
  const ReminderDay reminders = reminder_day(date, (data[0] & 0x80) == 0);
  DayDigits day = day_digits(date);
  if ((data[3] & 0x40) == 0) day.reminders = &reminders;
  const LineByteScan scans[] = {LineByteScan::portable, LineByteScan::sse2, LineByteScan::avx2,
                                LineByteScan::avx512};
  LineByteScan scan = scans[data[2] % 4];
  if (!line_byte_scan_available(scan)) scan = LineByteScan::portable;
  const size_t largest_reads[] = {0, 1, 7, 64, 300, 5000};
  const size_t largest = largest_reads[(data[2] / 4) % 6];

  std::string bytes;
  if (data[3] & 0x80) {
    // Filler for other days up to a few hundred bytes before the block ends.
    const size_t before = TextReader::read_size - (data[3] & 0x7F) * 4;
    while (bytes.size() + 32 < before) bytes += "S01011900 another day's record\n";
    bytes.append(before - bytes.size(), '#');
  }
  bytes.append(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::vector<std::string> expected =
      pieces(Bytes{&bytes, 0, 0, 0}, LineByteScan::portable, day, next_piece_for_day_by_pieces);
  const std::vector<std::string> fast =
      pieces(Bytes{&bytes, 0, data[1] * 7919u + data[3], largest}, scan, day, next_piece_for_day);
  if (fast != expected) abort();
  return 0;
}
