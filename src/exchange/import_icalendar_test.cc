// iCalendar files as records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "book/record_lines.h"
#include "testing/imports.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// Each rule of reading calendars, on a small one.
TEST(Import, FromCalendars) {
  // Times are written in the local zone, so the test fixes one first: expected hours would
  // otherwise follow the machine it runs on. With UTC, a start of 20241231T233000Z keeps its day
  // and hour and gives 12312024 with "at 23:30".
  const LocalZone utc("UTC");
  // The rows show how the kind of record is chosen. A whole-day event of every year with no end
  // becomes S, or B when its category, summary or UID marks a birthday. A time of day, a step such
  // as INTERVAL=2, an end still ahead, a weekday rule or another frequency makes it a reminder, R,
  // whose extra terms go into clauses. An event that would need two months in one record is
  // skipped.
  struct Case {
    // Streamed into the checks below, since a failure inside the loop would otherwise not tell
    // which row it came from.
    const char* rule;
    // Lines end in CRLF, as iCalendar requires. Where a hex escape is followed by a character that
    // is itself a hex digit, the literal is split, as between \x9B and 2J: C++ would otherwise
    // read the 2 as part of the escape.
    std::string bytes;
    // Stands for the --one-off option. Without it, an event that happens once is skipped with a
    // reason that names the option or the day. With it, the event becomes a reminder without a
    // period letter, as in "R05122027 Party", if its day is still to come. COUNT=1 is treated as
    // once too, for a yearly and a weekly rule alike.
    bool one_off;
    // The expected lines, in order of month and day, not of the file: the event of 1 January comes
    // last in its calendar but first here. The text starts after ten characters: the kind, month
    // and day, four for the year (blank when unknown, " -44" when short) and one for the period,
    // W, D or Y. A line that starts with "+" holds clauses of the record above it.
    Lines records;
    // Empty means that nothing may be skipped. Otherwise it is a part of the reasons that must
    // appear, so a row with several skipped events checks the wording of one of them.
    const char* skipped;
  };
  // This zone has standard time and no daylight part, so the file gives +12:00 even for January.
  // Midnight thirty on 1 January 2024 is then 12:30 UTC on 31 December 2023, which the row
  // expects. An answer of 11:30 would mean that the offset came from the system's zone data and
  // not from the file.
  const std::string auckland =
      "BEGIN:VTIMEZONE\r\nTZID:Pacific/Auckland\r\nBEGIN:STANDARD\r\nDTSTART:19700405T030000\r\n"
      "TZOFFSETFROM:+1300\r\nTZOFFSETTO:+1200\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\nEND:"
      "STANDARD\r\n"
      "END:VTIMEZONE\r\n";
  // Some expected values need working out. UNTIL=20991231T000000Z comes before 09:00 on the 31st,
  // so the last day is 2099-12-30. Two Founding events with one UID give the earlier year, 2021,
  // though it stands second; the same shape for a birthday gives no year, since a start year there
  // is not a birth year. Day 60 is 31 + 29, so 29 February in a leap year. INTERVAL=4294967298 is
  // 2^32 + 2 and would pass for 2 if it were cut to 32 bits.
  const Case cases[] = {
      {"every year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:19690720\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Moon "
                      "landing\r\n")),
       false,
       {"S07201969 Moon landing"},
       ""},
      {"every year, with its month and day",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20020425\r\nRRULE:FREQ=YEARLY;INTERVAL=1;"
                      "BYMONTH=4;BYMONTHDAY=25\r\nSUMMARY:ANZAC Day\r\n")),
       false,
       {"S04252002 ANZAC Day"},
       ""},
      {"a birthday by its category",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:19520101\r\nRRULE:FREQ=YEARLY\r\nCATEGORIES:"
                      "Family,BIRTHDAY\r\nSUMMARY:Jane Doe\r\n")),
       false,
       {"B01011952 Jane Doe"},
       ""},
      {"a birthday by its summary",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20050116\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=16;"
                      "BYMONTH=1\r\nSUMMARY:Ted's Birthday\r\n")),
       false,
       {"B01162005 Ted"},
       ""},
      {"weekly: a reminder of every week from its start",
       calendar(event(
           "UID:1\r\nDTSTART:20240105T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\nSUMMARY:Reboot\r\n")),
       false,
       {"R01052024WReboot", "+ at 09:00"},
       ""},
      {"weekly, with an end: the last day it can fall on",
       calendar(event("UID:1\r\nDTSTART:20240105T090000\r\nRRULE:FREQ=WEEKLY;UNTIL=20991231T000000Z"
                      "\r\nSUMMARY:Reboot\r\n")),
       false,
       {"R01052024WReboot", "+ at 09:00; until 2099-12-30"},
       ""},
      {"the second Sunday of May: a reminder",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY="
                      "2SU\r\nSUMMARY:Mother's Day\r\n")),
       false,
       {"R05SUN+2  Mother's Day", "+ from 2024-05-12"},
       ""},
      {"daily",
       calendar(
           event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Pill\r\n")),
       false,
       {"R05122024DPill"},
       ""},
      {"every other year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;INTERVAL="
                      "2\r\nSUMMARY:Biennale\r\n")),
       false,
       {"R05122024YBiennale", "+ every 2 years"},
       ""},
      {"two months a year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;BYMONTH=5,"
                      "11\r\nSUMMARY:Twice\r\n")),
       false,
       {},
       "more than one month"},
      {"once",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nSUMMARY:Party\r\n")),
       false,
       {},
       "--one-off"},
      {"once, with --one-off: a reminder of the day, when it is still to come",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270512\r\nSUMMARY:Party\r\n")),
       true,
       {"R05122027 Party"},
       ""},
      {"once, with --one-off, on a day that has passed",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nSUMMARY:Party\r\n")),
       true,
       {},
       "which has passed"},
      {"a birthday once a year, one event each",
       calendar(event("UID:b1\r\nDTSTART;VALUE=DATE:20230304\r\nSUMMARY:Ann's birthday\r\n") +
                event("UID:b1\r\nDTSTART;VALUE=DATE:20240304\r\nSUMMARY:Ann's birthday\r\n")),
       false,
       {"B0304     Ann"},
       ""},
      {"one UID on one day in several years",
       calendar(event("UID:x\r\nDTSTART;VALUE=DATE:20230304\r\nSUMMARY:Founding\r\n") +
                event("UID:x\r\nDTSTART;VALUE=DATE:20210304\r\nSUMMARY:Founding\r\n")),
       false,
       {"S03042021 Founding"},
       ""},
      {"RDATEs on one day",
       calendar(event("UID:r\r\nDTSTART;VALUE=DATE:20200304\r\nRDATE;VALUE=DATE:20210304,"
                      "20220304\r\nSUMMARY:Founding\r\n") +
                event("UID:r\r\nRECURRENCE-ID;VALUE=DATE:20210304\r\nDTSTART;VALUE=DATE:"
                      "20210304\r\nSUMMARY:Founding, moved\r\n")),
       false,
       {"S03042020 Founding"},
       ""},
      {"RDATEs on other days",
       calendar(event("UID:r\r\nDTSTART;VALUE=DATE:20200304\r\nRDATE;VALUE=DATE:"
                      "20200305\r\nSUMMARY:Course\r\n")),
       false,
       {},
       "--one-off"},
      {"a date-time in its own zone",
       calendar(
           auckland +
           event("UID:1\r\nDTSTART;TZID=Pacific/"
                 "Auckland:20240101T003000\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:New Year party\r\n")),
       false,
       {"R12312023YNew Year party", "+ at 12:30"},
       ""},
      {"a date-time in UTC",
       calendar(
           event("UID:1\r\nDTSTART:20241231T233000Z\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Late\r\n")),
       false,
       {"R12312024YLate", "+ at 23:30"},
       ""},
      {"zorvbook's year for none",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:16040229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;"
                      "BYMONTHDAY=29\r\nCATEGORIES:Birthday\r\nSUMMARY:Leap\r\n")),
       false,
       {"B0229     Leap"},
       ""},
      {"the year zorvbook export keeps",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:16040315\r\nRRULE:FREQ=YEARLY\r\nX-ZORV-YEAR:-"
                      "44\r\nSUMMARY:Ides of March\r\n")),
       false,
       {"S0315 -44 Ides of March"},
       ""},
      {"29 February in February's last day",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:19600229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;"
                      "BYMONTHDAY=-1\r\nSUMMARY:Leap\r\n")),
       false,
       {"S02291960 Leap"},
       ""},
      {"29 February as day 60",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:19600229\r\nRRULE:FREQ=YEARLY;BYYEARDAY="
                      "60\r\nSUMMARY:Leap\r\n")),
       false,
       {"S02291960 Leap"},
       ""},
      {"escapes and line breaks",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:One\\, "
                      "two\\;\\nthree\r\n")),
       false,
       {"S01012024 One, two; three"},
       ""},
      {"a long UTF-8 summary",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:" +
                      std::string(80, 'a') + "\xC3\xA9\xC3\xA9\r\n")),
       false,
       {"S01012024 " + std::string(80, 'a')},
       ""},
      {"cancelled",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY\r\nSTATUS:"
                      "CANCELLED\r\nSUMMARY:Off\r\n")),
       false,
       {},
       "cancelled"},
      {"no summary",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY\r\n")),
       false,
       {},
       "no summary"},
      {"no start",
       calendar(event("UID:1\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:When?\r\n")),
       false,
       {},
       "no start"},
      {"time zones are not events", calendar(auckland), false, {}, ""},
      {"a year in the summary is the record's",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20000508\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Harry S. Truman (1884)\r\n") +
                event("UID:2\r\nDTSTART;VALUE=DATE:20001107\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Marie Curie\\, born 1867\r\n") +
                event("UID:3\r\nDTSTART;VALUE=DATE:20000814\r\nRRULE:FREQ=YEARLY\r\n"
                      "CATEGORIES:BIRTHDAY\r\nSUMMARY:Grandpa *1931\r\n") +
                event("UID:4\r\nDTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Room 12345 opens\r\n")),
       false,
       {"S01012000 Room 12345 opens", "S05081884 Harry S. Truman", "B08141931 Grandpa",
        "S11071867 Marie Curie"},
       ""},
      {"a series that has ended",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20000301\r\nRRULE:FREQ=YEARLY;COUNT=3\r\n"
                      "SUMMARY:Three springs\r\n") +
                event("UID:2\r\nDTSTART;VALUE=DATE:20000401\r\n"
                      "RRULE:FREQ=YEARLY;UNTIL=20100101\r\nSUMMARY:Ten Aprils\r\n") +
                event("UID:3\r\nDTSTART;VALUE=DATE:20000501\r\n"
                      "RRULE:FREQ=YEARLY;UNTIL=20300101\r\nSUMMARY:Still going\r\n")),
       false,
       {"R05012000YStill going", "+ until 2030-01-01"},
       "all 3 times of the series (COUNT) were before today"},
      {"once (COUNT=1): a day that happens once, not every year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20990301\r\nRRULE:FREQ=YEARLY;COUNT=1\r\n"
                      "SUMMARY:Once only\r\n")),
       false,
       {},
       "it happens once (on 2099-03-01)"},
      {"once (COUNT=1), with --one-off: a reminder of that day",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20990301\r\nRRULE:FREQ=WEEKLY;COUNT=1\r\n"
                      "SUMMARY:Once only\r\n")),
       true,
       {"R03012099 Once only"},
       ""},
      {"a yearly series of a few times still to come: a reminder that ends",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20260301\r\nRRULE:FREQ=YEARLY;COUNT=5\r\n"
                      "SUMMARY:Five springs\r\n")),
       false,
       {"R03012026YFive springs", "+ 5 times"},
       ""},
      {"numbers out of range are refused, not wrapped round",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\n"
                      "RRULE:FREQ=MONTHLY;BYDAY=99999999999MO\r\nSUMMARY:Wrapped\r\n") +
                event("UID:2\r\nDTSTART;VALUE=DATE:20240102\r\n"
                      "RRULE:FREQ=WEEKLY;INTERVAL=4294967298\r\nSUMMARY:Wrapped\r\n") +
                event("UID:3\r\nDTSTART;VALUE=DATE:20240103\r\n"
                      "RRULE:FREQ=MONTHLY;BYMONTHDAY=4294967297\r\nSUMMARY:Wrapped\r\n") +
                event("UID:4\r\nDTSTART;VALUE=DATE:20240301\r\n"
                      "RRULE:FREQ=MONTHLY;BYDAY=-5FR\r\nSUMMARY:Last but four\r\n")),
       false,
       {"R**FRI-5  Last but four", "+ from 2024-03-01"},
       "BYDAY=99999999999MO, a number out of the range"},
      {"one event that starts on a day that does not exist stops no other",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270230\r\nRRULE:FREQ=MONTHLY\r\n"
                      "SUMMARY:Never\r\n") +
                event("UID:2\r\nDTSTART;VALUE=DATE:20270001\r\nRRULE:FREQ=WEEKLY\r\n"
                      "SUMMARY:Never either\r\n") +
                event("UID:3\r\nDTSTART;VALUE=DATE:20240105\r\nRRULE:FREQ=WEEKLY\r\n"
                      "SUMMARY:Fridays\r\n")),
       false,
       {"R01052024WFridays"},
       "does not exist"},
      {"an ended series of a birthday calendar stays a birthday",
       calendar(event("UID:2000_BIRTHDAY_person_1\r\nDTSTART;VALUE=DATE:19990618\r\n"
                      "RRULE:FREQ=YEARLY;COUNT=2\r\nSUMMARY:Ann Lee\r\n")),
       false,
       {"B06181999 Ann Lee"},
       ""},
      {"control and direction characters are left out",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Evil\xE2\x80\xAEreversed\xE2\x81\xA6 \xC2\x9B"
                      "2J and "
                      "Jose\xCC\x81\r\n")),
       false,
       {"S01012000 Evilreversed 2J and Jos\xC3\xA9"},
       ""},
  };
  // Several rows compare their dates with today: 2024-05-12 has to be past and 2027-05-12 still
  // ahead. Anyone who adds a row about ended or coming series should choose dates well clear of
  // the present, as the rows with 2099 do.
  for (const Case& c : cases) {
    // Each row is imported on its own, so UIDs such as 1 can be used again from row to row without
    // the events being taken for one series.
    const Imported imported = import_bytes(c.bytes, "in.ics", one_off_if(c.one_off));
    // A skipped event is not a failed import: the message has to stay empty even in rows where no
    // record comes out.
    EXPECT_EQ(imported.outcome.message, "") << c.rule;
    // The reasons are added to the failure text because a missing record is mostly explained by
    // why its event was skipped.
    EXPECT_EQ(record_lines(imported), c.records) << c.rule << "\n" << reasons(imported);
    if (*c.skipped == '\0') {
      // Equality, not a search, so that an unexpected reason fails the row. For the calendar that
      // holds just a time zone, this shows that the zone is passed over in silence and not
      // reported as a skipped event.
      EXPECT_EQ(reasons(imported), "") << c.rule;
    } else {
      EXPECT_NE(reasons(imported).find(c.skipped), std::string::npos)
          << c.rule << ": " << reasons(imported);
    }
  }
}

// What phones and servers write that a record of every year does not
// hold: times (in their zone, converted to the local one), ends, spans,
// steps, weekdays, counts and left-out days, each held exactly as clauses,
// or skipped with its true reason. The local zone is Europe/London.
TEST(Import, ShapesOfPhonesAsClauses) {
  // London changes its clocks at the same moment as Berlin but on other days than New York. The
  // rows below need both relations: a fixed hour between the zones, and one that shifts within the
  // year.
  const LocalZone london("Europe/London");
  // Both halves of the year are given because the Yoga series runs over the change on 28 March
  // 2027. Its last class, at 18:00 on 31 March, is 16:00 UTC and so lies before UNTIL at 17:00
  // UTC, which keeps 2027-03-31 as the last day. In London the class is at 17:00 throughout.
  const std::string berlin =
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
      "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\n"
      "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "END:VTIMEZONE\r\n";
  // New York goes to daylight time on the second Sunday of March, London on the last. In 2027 noon
  // in New York is 17:00 in London until 14 March, then 16:00 until 28 March. One clause cannot
  // hold both, so the record keeps the hour of the first day and the change is told in a note.
  const std::string new_york =
      "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:19701101T020000\r\n"
      "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
      "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\nTZOFFSETFROM:-0500\r\n"
      "TZOFFSETTO:-0400\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
      "END:VTIMEZONE\r\n";
  // Laid out as in the test above, but the last field also covers notes, so a row can expect a
  // record and a remark about it together.
  struct Case {
    const char* shape;
    std::string bytes;
    bool one_off;
    // Clauses that belong to one record are joined by "; " in a fixed order, as in "at 18:00; 5
    // times; warn 2 days", and may go on in a further "+" line, as the "except" of the Yoga row
    // does.
    Lines records;
    const char* said;  // a word of why it was skipped, or of the note
  };
  // The reasons behind some rows: DTEND of a whole-day event is the day after the last, so 10 to
  // 14 July is 4 days. With WKST=SU, the second day after Wednesday 6 January is Sunday the 17th,
  // but with weeks from Monday it is the 10th, so the rule is skipped rather than changed. Tuesday
  // 00:30 in Berlin is Monday 23:30 in London, which moves TU,FR to Mon, Thu. An alarm that cannot
  // be kept costs just the alarm, while an unreadable UNTIL costs the event, which would otherwise
  // run without end.
  const Case cases[] = {
      {"a weekly class that ends, a week cancelled, in Berlin's time",
       calendar(berlin + event("UID:1\r\nDTSTART;TZID=Europe/Berlin:20270106T180000\r\n"
                               "DTEND;TZID=Europe/Berlin:20270106T193000\r\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=WE;UNTIL=20270331T170000Z\r\n"
                               "EXDATE;TZID=Europe/Berlin:20270120T180000\r\nSUMMARY:Yoga\r\n")),
       false,
       {"R01062027WYoga", "+ at 17:00-18:30; until 2027-03-31", "+ except 2027-01-20"},
       ""},
      {"an EXDATE on a day the rule never gives leaves nothing out",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270106\r\nRRULE:FREQ=WEEKLY\r\n"
                      "EXDATE;VALUE=DATE:20270107\r\nSUMMARY:Choir\r\n")),
       false,
       {"R01062027WChoir"},
       ""},
      {"every 10 days",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270104\r\n"
                      "RRULE:FREQ=DAILY;INTERVAL=10\r\nSUMMARY:Water\r\n")),
       false,
       {"R01042027DWater", "+ every 10 days"},
       ""},
      {"weekdays, ten times, with DURATION",
       calendar(event("UID:1\r\nDTSTART:20270104T093000\r\nDURATION:PT15M\r\n"
                      "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;COUNT=10\r\nSUMMARY:Standup\r\n")),
       false,
       {"R01042027DStandup", "+ at 09:30-09:45; 10 times; on weekdays"},
       ""},
      {"every 3 weeks on two days",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270106\r\n"
                      "RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=WE,FR\r\nSUMMARY:Choir\r\n")),
       false,
       {"R01062027WChoir", "+ every 3 weeks; on Wed, Fri"},
       ""},
      {"weeks that start on Sunday, every 2 weeks on two days",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270106\r\n"
                      "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,SU;WKST=SU\r\nSUMMARY:Choir\r\n")),
       false,
       {},
       "another day than Monday (WKST)"},
      {"a yearly series with an end still ahead",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20250601\r\nRRULE:FREQ=YEARLY;UNTIL=20300601\r\n"
                      "SUMMARY:Festival\r\n")),
       false,
       {"R06012025YFestival", "+ until 2030-06-01"},
       ""},
      {"a holiday of four days, once",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270710\r\nDTEND;VALUE=DATE:20270714\r\n"
                      "SUMMARY:Holiday in Cornwall\r\n")),
       true,
       {"R07102027 Holiday in Cornwall", "+ for 4 days"},
       ""},
      {"a holiday of four days, once, without --one-off",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270710\r\nDTEND;VALUE=DATE:20270714\r\n"
                      "SUMMARY:Holiday in Cornwall\r\n")),
       false,
       {},
       "--one-off"},
      {"a timed appointment, once",
       calendar(event("UID:1\r\nDTSTART:20270314T093000\r\nDTEND:20270314T101500\r\n"
                      "SUMMARY:Dentist\r\n")),
       true,
       {"R03142027 Dentist", "+ at 09:30-10:15"},
       ""},
      {"a lunar birthday",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270206\r\n"
                      "RRULE:RSCALE=CHINESE;FREQ=YEARLY\r\nSUMMARY:Nai\r\n")),
       false,
       {},
       "another calendar (RSCALE=CHINESE)"},
      {"a lunar year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270206\r\n"
                      "RRULE:FREQ=LUNAR_YEARLY\r\nSUMMARY:Nai\r\n")),
       false,
       {},
       "another calendar (FREQ=LUNAR_YEARLY)"},
      {"a start that is not a day of its rule",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270107\r\n"
                      "RRULE:FREQ=WEEKLY;BYDAY=WE\r\nSUMMARY:Off\r\n")),
       false,
       {},
       "not among its 'on' days"},
      {"dates beside a rule",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270106\r\n"
                      "RRULE:FREQ=WEEKLY\r\nRDATE;VALUE=DATE:20270108\r\n"
                      "SUMMARY:Extra\r\n")),
       false,
       {},
       "(RDATE) beside its rule"},
      {"an end on another day",
       calendar(event("UID:1\r\nDTSTART:20270106T230000\r\nDTEND:20270107T010000\r\n"
                      "RRULE:FREQ=WEEKLY\r\nSUMMARY:Night shift\r\n")),
       false,
       {},
       "ends on another day"},
      {"New York's time, whose offset from London changes",
       calendar(new_york + event("UID:1\r\nDTSTART;TZID=America/New_York:20270106T120000\r\n"
                                 "RRULE:FREQ=WEEKLY\r\nSUMMARY:Call\r\n")),
       false,
       {"R01062027WCall", "+ at 17:00"},
       "offset from the local zone changes"},
      {"a time that falls on the day before here, its weekdays with it",
       calendar(berlin + event("UID:1\r\nDTSTART;TZID=Europe/Berlin:20270105T003000\r\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=TU,FR\r\nSUMMARY:Backup\r\n")),
       false,
       {"R01042027WBackup", "+ at 23:30; on Mon, Thu"},
       ""},
      {"a day of a series moved, and one cancelled: said, the series imported",
       calendar(event("UID:m\r\nDTSTART;VALUE=DATE:20270106\r\nRRULE:FREQ=WEEKLY\r\n"
                      "SUMMARY:Choir\r\n") +
                event("UID:m\r\nRECURRENCE-ID;VALUE=DATE:20270113\r\n"
                      "DTSTART;VALUE=DATE:20270114\r\nSUMMARY:Choir\r\n") +
                event("UID:m\r\nRECURRENCE-ID;VALUE=DATE:20270120\r\n"
                      "DTSTART;VALUE=DATE:20270120\r\nSTATUS:CANCELLED\r\nSUMMARY:Choir\r\n")),
       false,
       {"R01062027WChoir"},
       "moves the day 2027-01-13 of its series to 2027-01-14"},
      {"alarms a week and a day ahead: the longer is its warning",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270314\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Jane\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P1W\r\n"
                      "END:VALARM\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-P1D\r\n"
                      "END:VALARM\r\n")),
       false,
       {"S03142027 Jane", "+ warn 7 days"},
       ""},
      {"a reminder's alarm joins its clauses",
       calendar(event("UID:1\r\nDTSTART:20270106T180000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\n"
                      "SUMMARY:Yoga\r\nBEGIN:VALARM\r\nTRIGGER:-P2D\r\nACTION:DISPLAY\r\n"
                      "END:VALARM\r\n")),
       false,
       {"R01062027WYoga", "+ at 18:00; 5 times; warn 2 days"},
       ""},
      {"an alarm of minutes is not kept, and said",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270314\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Jane\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
                      "END:VALARM\r\n")),
       false,
       {"S03142027 Jane"},
       "not kept: an alarm less than a day before its start (TRIGGER:-PT15M)"},
      {"an alarm that says not when",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270314\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Jane\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\n")),
       false,
       {"S03142027 Jane"},
       "not kept: an alarm without a TRIGGER"},
      {"alarms at a time, after the end, or of a day and a half",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270314\r\nRRULE:FREQ=YEARLY\r\n"
                      "SUMMARY:Jane\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20270301T090000Z"
                      "\r\nEND:VALARM\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:-P1D\r\n"
                      "END:VALARM\r\nBEGIN:VALARM\r\nTRIGGER:-P1DT12H\r\nEND:VALARM\r\n")),
       false,
       {"S03142027 Jane"},
       "at a time of its own"},
      {"an end that is no date",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20270106\r\n"
                      "RRULE:FREQ=WEEKLY;UNTIL=20964912T183000Z\r\nSUMMARY:Class\r\n")),
       false,
       {},
       "its end (UNTIL) 2096-49-12 does not exist"},
      {"a series whose count is spent",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                      "SUMMARY:Done\r\n")),
       false,
       {},
       "were before today"},
  };
  for (const Case& c : cases) {
    const Imported imported = import_bytes(c.bytes, "in.ics", one_off_if(c.one_off));
    EXPECT_EQ(imported.outcome.message, "") << c.shape;
    EXPECT_EQ(record_lines(imported), c.records) << c.shape << "\n" << reasons(imported);
    // Starts with why events were skipped; the notes about imported ones are kept apart in the
    // result and have to be added by hand.
    std::string said = reasons(imported);
    // The line break keeps two notes from running together, where a search could match text across
    // them.
    for (const Skipped& note : imported.notes) said += note.reason + "\n";
    if (*c.said == '\0') {
      // With the notes included, this also fails a row whose record is right but comes with a
      // remark nobody expected, such as an alarm reported as lost.
      EXPECT_EQ(said, "") << c.shape;
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << c.shape << ": " << said;
    }
  }
}

// Nextcloud's "Contact birthdays" calendar: birthdays, anniversaries and
// death dates with their true years (or none), whatever year they start in,
// the name without the emoji and the year of the summary.
TEST(Import, ServerBirthdayCalendars) {
  // The macro stands directly before the path, so it must expand to a string literal for the
  // compiler to join the two.
  const Imported imported =
      import_bytes(file_bytes(ZORV_TESTDATA "/import/nextcloud-contact-birthdays.ics"),
                   "birthdays.ics", one_off_if(false));
  EXPECT_EQ(imported.outcome.message, "");
  EXPECT_EQ(reasons(imported), "");
  // The list is in parentheses because the macro would take the commas inside the braces as
  // separators between its own arguments. Ivo Novak has no known year, so the four year columns
  // are blank.
  EXPECT_EQ(
      record_lines(imported),
      (Lines{"B02291964 Leap Lars", "S03012010 Death: Olaf Holm", "B03121985 Lena Berg",
             "B04171952 Greta Holm", "S06141968 Anniversary: Greta Holm", "B0905     Ivo Novak"}));
}

// Many events, of one UID or of many, and many dates of one card: each
// imported once, with its own line.
TEST(Import, ManyEventsAndDates) {
  // The first string collects events with a UID of their own, the second changes to single days of
  // one series. The two are built in the same loop from the same dates.
  std::string events, one_uid;
  for (int i = 0; i < 3000; ++i) {
    // Months run from 1 to 12 and days from 1 to 28, so the date exists in each month; i = 13
    // gives 20000214. The pair repeats after 84 steps, so many events share a day and differ in
    // UID and summary alone. The first zero is wrapped in a std::string because two plain literals
    // cannot be added with +.
    const std::string date = "2000" + std::string(i % 12 < 9 ? "0" : "") +
                             std::to_string(i % 12 + 1) + (i % 28 < 9 ? "0" : "") +
                             std::to_string(i % 28 + 1);
    events += event("UID:u" + std::to_string(i) + "\r\nDTSTART;VALUE=DATE:" + date +
                    "\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Day " + std::to_string(i) + "\r\n");
    // RECURRENCE-ID and DTSTART are the same day, so these change a day of the series without
    // moving it.
    one_uid += event("UID:same\r\nRECURRENCE-ID;VALUE=DATE:" + date +
                     "\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:Moved\r\n");
  }
  const Imported many = import_bytes(calendar(events), "many.ics", one_off_if(false));
  // With 84 distinct dates for 3000 events, a smaller count would show that events on the same day
  // had been merged.
  EXPECT_EQ(many.records.size(), 3000u);
  EXPECT_EQ(reasons(many), "");
  // The series itself comes first and the 3000 changes follow under its UID. They must be taken as
  // parts of it and not as events of their own.
  const Imported overrides =
      import_bytes(calendar(event("UID:same\r\nDTSTART;VALUE=DATE:20000101\r\n"
                                  "RRULE:FREQ=YEARLY\r\nSUMMARY:The series\r\n") +
                            one_uid),
                   "same.ics", one_off_if(false));
  // One record, with the summary of the series: none of the "Moved" entries may leave a line. A
  // list of one item has no comma, so it needs no parentheses here.
  EXPECT_EQ(record_lines(overrides), Lines{"S01012000 The series"});
  std::string dates;
  for (int i = 0; i < 3000; ++i) {
    // A date and its label are separate vCard lines, tied together by the shared prefix, such as
    // item7. The label has to be found for the right date among 3000 such groups.
    dates += "item" + std::to_string(i) + ".X-ABDATE:2000-01-" + (i % 28 < 9 ? "0" : "") +
             std::to_string(i % 28 + 1) + "\r\nitem" + std::to_string(i) + ".X-ABLabel:Label " +
             std::to_string(i) + "\r\n";
  }
  const Imported labelled = import_bytes(card("FN:Ann\r\n" + dates), "ann.vcf");
  EXPECT_EQ(labelled.records.size(), 3000u);
  // Item 2999 falls on day 2999 % 28 + 1 = 4. It is the last record although later days of January
  // occur, so the records of a card stand in the card's order and not by date.
  EXPECT_EQ(line_of(labelled.records[2999]), "S01042000 Label 2999: Ann");
}

// A skipped event is said at the line its VEVENT begins on, found by its
// UID even when the UID has parameters or is folded across lines, and when
// two events share one.
TEST(Import, SkippedEventsSaidAtTheirLines) {
  // Each event is skipped for a cause of its own: a count that is spent, an hourly rule, and two
  // weekdays in one month. In the folded UID, the line break and the one space after it are not
  // part of the value, so a search of the raw text for the whole UID would not find it.
  const std::string events[] = {
      event("UID;X-ORIGIN=phone:shared\r\nDTSTART;VALUE=DATE:20240101\r\n"
            "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:First of the shared\r\n"),
      event("UID:folded-uid-that-is-quite-long-and-goes-on-past-the-seventy-five-oc\r\n"
            " tets-of-a-line\r\nDTSTART;VALUE=DATE:20240102\r\nRRULE:FREQ=HOURLY\r\n"
            "SUMMARY:Folded\r\n"),
      event("UID:shared\r\nDTSTART;VALUE=DATE:20240103\r\nRRULE:FREQ=MONTHLY;BYDAY=1MO,2MO\r\n"
            "SUMMARY:Second of the shared\r\n"),
  };
  // The two events with the UID "shared" appear in both orders. A lookup that took the first or
  // the last match for the UID might be right in one order but not in the other.
  for (const std::string& bytes :
       {calendar(events[0] + events[1] + events[2]), calendar(events[2] + events[0] + events[1])}) {
    const Imported imported = import_bytes(bytes, "in.ics", one_off_if(false));
    // Stops the test here if the number differs, as the loop below would check too little, or
    // nothing at all, and still pass.
    ASSERT_EQ(imported.skipped.size(), 3u);
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    // getline splits at the line feed and leaves the carriage return on the line, which is why the
    // comparisons below end in \r.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const Skipped& item : imported.skipped) {
      // Lines count from 1. A zero would make the index item.line - 1 wrap round to a huge number,
      // so this check and the next are fatal ones and come before the first access.
      ASSERT_GE(item.line, 1u);
      ASSERT_LE(item.line, lines.size());
      EXPECT_EQ(lines[item.line - 1], "BEGIN:VEVENT\r") << item.reason;
      // The summary of the event that begins there is the one the reason
      // names.
      std::string summary;
      // As line numbers count from 1 and the vector from 0, item.line is already the index of the
      // line after BEGIN:VEVENT. The search ends at END:VEVENT so that it cannot pick up the
      // summary of the next event.
      for (size_t n = item.line; n < lines.size() && lines[n] != "END:VEVENT\r"; ++n) {
        // Drops the 8 characters of "SUMMARY:" and the carriage return at the end:
        // "SUMMARY:Folded\r" has 15 characters, and 15 - 9 leaves the 6 of "Folded".
        if (lines[n].rfind("SUMMARY:", 0) == 0) summary = lines[n].substr(8, lines[n].size() - 9);
      }
      // Ties the line to the reason. Every event begins with the same text, so the check on
      // BEGIN:VEVENT alone would also accept the line of a different event.
      EXPECT_NE(item.reason.find("(" + summary + ")"), std::string::npos)
          << item.reason << " said at line " << item.line;
    }
  }
}

}  // namespace
}  // namespace zorv
