#include "datebook/lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "testing/captured_output.h"

namespace zorv {
namespace {

std::string printed(const EntryTable& table, EntryKind kind) {
  CapturedOutput out;
  print_entries(out.file(), table, kind);
  return out.text();
}

void add(EntryTable& table, EntryKind kind, int32_t year, uint8_t hide_year, const char* text) {
  DatebookEntry& entry = table.entries[table.count++];
  entry.kind = kind;
  entry.year = year;
  entry.hide_year = hide_year != 0;
  // A text written with its line feed, as the file had it.
  size_t length = strlen(text);
  entry.feed_after_text = length > 0 && text[length - 1] == '\n';
  if (entry.feed_after_text) --length;
  ASSERT_LE(length, entry_text_max);  // 82 bytes without a line feed, as the reader keeps them
  memcpy(entry.text, text, length);
  entry.text[length] = '\0';
  entry.text_length = static_cast<uint8_t>(length);
}

TEST(Lists, BirthdaysAndEventsUnderTheirHeadings) {
  auto table = std::make_unique<EntryTable>();
  add(*table, EntryKind::birthday, 1952, 0, "Jane Doe\n");
  add(*table, EntryKind::event, 1929, 0, "Stock market crash\n");
  add(*table, EntryKind::birthday, 0, 0, "Grandma\n");
  add(*table, EntryKind::birthday, 1952, 1, "Secret age\n");
  add(*table, EntryKind::birthday, 52, 0, "Short year\n");
  add(*table, EntryKind::birthday, -500, 0, "Long ago\n");
  add(*table, EntryKind::birthday, 12345, 0, "Far ahead\n");
  EXPECT_EQ(printed(*table, EntryKind::birthday),
            "\nHappy Birthday to...\n"
            "In 1952 Jane Doe\n"
            "Grandma\n"
            "        Secret age\n"
            "In   52 Short year\n"
            "In -500 Long ago\n"
            "In 12345 Far ahead\n");
  EXPECT_EQ(printed(*table, EntryKind::event), "\nOn this day...\nIn 1929 Stock market crash\n");
}

TEST(Lists, NothingWithoutEntriesOfTheKind) {
  auto table = std::make_unique<EntryTable>();
  EXPECT_EQ(printed(*table, EntryKind::birthday), "");
  add(*table, EntryKind::event, 1929, 0, "Crash\n");
  EXPECT_EQ(printed(*table, EntryKind::birthday), "");
}

// Whatever an entry prints ends its line, so that the next entry never runs
// into it; an entry with nothing to print prints nothing.
TEST(Lists, EveryEntryEndsItsLine) {
  auto table = std::make_unique<EntryTable>();
  add(*table, EntryKind::event, 1952, 0, "Last line");  // the file had no final line feed
  add(*table, EntryKind::event, 1953, 0, "Next\n");
  add(*table, EntryKind::event, 0, 0, "");     // S1026: nothing at all
  add(*table, EntryKind::event, 1952, 0, "");  // B10261952: its feed in column 10
  add(*table, EntryKind::event, 1952, 1, "");
  add(*table, EntryKind::event, 0, 0, std::string(82, 'p').c_str());  // a cut piece
  add(*table, EntryKind::event, 0, 0, "\n");
  EXPECT_EQ(printed(*table, EntryKind::event),
            "\nOn this day...\n"
            "In 1952 Last line\n"
            "In 1953 Next\n"
            "In 1952 \n"
            "        \n" +
                std::string(82, 'p') + "\n" + "\n");
}

}  // namespace
}  // namespace zorv
