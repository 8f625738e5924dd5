// Import as a whole: what an input is, the real exports, the texts.
#include "exchange/import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/imports.h"

using namespace std::string_literals;

namespace zorv {
namespace {

TEST(Import, WhatIsNotAContactOrACalendar) {
  EXPECT_NE(import_bytes("hello\n", "x").outcome.message.find("none of the files import reads"),
            std::string::npos);
  EXPECT_NE(import_bytes("", "x").outcome.message.find("none of the files import reads"),
            std::string::npos);
  EXPECT_NE(import_bytes("BEGIN:VCALENDAR\nVERSION:1.0\nEND:VCALENDAR\n", "x")
                .outcome.message.find("vCalendar 1.0"),
            std::string::npos);
  // Told apart by what they hold, not by their names.
  EXPECT_EQ(record_lines(import_bytes(card("FN:Ann\r\nBDAY:19800118\r\n"), "cal.ics")),
            Lines{"B01181980 Ann"});
}

// The real exports, each with what it gives.
TEST(Import, RealFiles) {
  struct Case {
    const char* file;
    Lines records;
    size_t skipped;
    const char* error = "";
  };
  const Case cases[] = {
      {"android-vcard-v21_adr_multiple_line.vcf", {"B12032008 bogus"}, 0},
      {"android-vcard-v21_japanese_2.vcf", {}, 0},
      {"android-vcard-v21_winmo_65.vcf", {"S10102009 Anniversary: Example"}, 0},
      {"android-vcard-v30_ios_613_multiline.vcf", {}, 0},
      {"ccs-calendarserver-AFBB77B8.vcf",
       {"B03181999 All Custom Fields Here", "S05211995 Anniversary: All Custom Fields Here"},
       0},
      {"ical-rs-vcard_input.vcf", {"B0203     J. Doe", "S04151996 Anniversary: J. Doe"}, 0},
      {"ical4j-vcard-antoni-outlook2003.vcf", {"B01181980 Antoni Jozef Mylka jun."}, 0},
      {"kcontacts-testfullvcard.vcf",
       {"S04151996 Anniversary: Sherlock Holmes", "B10151953 Sherlock Holmes"},
       0},
      {"kcontacts-vcard10.vcf", {}, 0},
      {"kcontacts-vcard_extension_case_normalization.vcf", {"S01011970 Anniversary: My Name"}, 0},
      {"libical-leaktest.vcf", {"B09211963 Derik Stenerson"}, 0},
      {"libical-user-cal.vcf", {}, 0, "vCalendar 1.1.4"},
      // Every year but 2003: a reminder, whose text keeps its "(1961)".
      {"horde-exdate.ics", {"R04282002Y(1961) Little Joe 5B", "+ except 2003-04-28"}, 0},
      {"ical4j-2207678.ics", {"R10312008WScheduled Reboot", "+ at 01:30-01:40"}, 0},
      {"ical4j-Australian32Holidays.ics",
       {"S01012002 New Year", "S01262002 Australia Day", "S04252002 ANZAC Day", "B06102002 Queen",
        "S12252002 Christmas", "S12262002 Boxing Day"},
       5},  // the Queen's Birthday of 2003 moved a day, said
      {"ical4j-blalor.ics",
       {"R02242004MPay AmEx bill", "+ warn 1 day", "+ except 2004-02-24, 2004-03-24"},
       0},  // monthly on the 24th from its start, two months left out, its alarm a day ahead
      {"ical4j-calconnect2.ics", {}, 1},
      {"ical4j-invalid-korganizer.ics", {"B01162005 Ted"}, 0},
      {"ical4j-zidestoreical4jbomb.ics", {}, 1},
      {"icalendar-parsing_error.ics", {}, 2},
      {"node-ical-badRRULE.ics",
       {"R09032020WBrain Break", "+ at 15:40-15:50; on weekdays", "+ except 2020-10-15",
        "R11022020WInvalid RRULE property", "+ at 06:20; on weekdays",
        "+ except 2020-12-21, 2020-12-22, 2020-12-23, 2020-12-24, 2020-12-25, 2020-12-28, "
        "2020-12-29, 2020-12-30, 2020-12-31, 2021-01-01"},
       1},
      {"node-ical-google-calendar-kiev-tz.ics",
       {"R08252016Drepeated", "+ at 11:00-12:00; until 2016-08-28"},
       0},
      {"node-ical-yearly-recurring-unicode.ics",
       {"S07142012 F\xC3\xAAte Nationale - F\xC3\xA9ri\xC3\xA9"},
       0},
      {"vobject-radicale-0827.ics",
       {"R10092017WCours Balboa", "+ at 18:30-19:30; until 2018-06-23",
        "+ except 2017-10-23, 2017-10-30, 2017-12-25, 2018-01-01, 2018-02-12, 2018-02-19, "
        "2018-04-02, 2018-04-09, 2018-04-16"},
       2},  // two days of the series changed on their own, said
      {"vobject-vobject_0050.ics", {}, 1},
  };
  const LocalZone utc("UTC");
  for (const Case& c : cases) {
    const Imported imported =
        import_bytes(file_bytes(ZORV_TESTDATA "/import/" + std::string(c.file)), c.file);
    EXPECT_NE(imported.outcome.message.find(c.error), std::string::npos)
        << c.file << ": " << imported.outcome.message;
    if (*c.error != '\0') continue;
    EXPECT_EQ(record_lines(imported), c.records) << c.file;
    EXPECT_EQ(imported.skipped.size(), c.skipped) << c.file << "\n" << reasons(imported);
    for (const Skipped& item : imported.skipped)
      EXPECT_GT(item.line, 0u) << c.file << ": " << item.reason;
  }
  // --one-off takes an event that happens once, on a day to come, as a
  // reminder of that day: a daily series of five days in 2005 is none.
  const Imported once = import_bytes(file_bytes(ZORV_TESTDATA "/import/ical4j-calconnect2.ics"),
                                     "c", one_off_if(true));
  EXPECT_EQ(record_lines(once), Lines{});
  EXPECT_NE(reasons(once).find("daily"), std::string::npos) << reasons(once);
}

TEST(Import, RecordTexts) {
  // The spaces at both ends go, the tab becomes one space and the line break two, and the control
  // characters leave nothing behind.
  EXPECT_EQ(record_text("  a\tb\r\nc\x01\x7F "), "a b  c");
  // 79 letters, a space and a euro sign of three bytes make 83 bytes. A cut at 81 would fall
  // inside the sign, so the whole sign goes, and then the space left at the end goes too.
  EXPECT_EQ(record_text(std::string(79, 'x') + " \xE2\x82\xAC"), std::string(79, 'x'));
  // The limit itself: 81 bytes of text.
  EXPECT_EQ(record_text(std::string(100, 'y')), std::string(81, 'y'));
  // Empty stays empty, which contact_name() relies on to turn from an empty FN to N.
  EXPECT_EQ(record_text(""), "");
}

}  // namespace
}  // namespace zorv
