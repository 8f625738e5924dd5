// remind's and calendar's files: the shapes their users write, each with the
// lines it gives or why it is skipped. That ZORV then shows each on the days
// remind and calendar do is text_import_oracles.py's part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/import.h"
#include "testing/imports.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

// One row of the tables below: a whole input file in a string, and what importing it must give.
// The last two members have defaults, so a row that imports without remark needs just its input
// and its lines. A row that expects a note but nothing skipped has to write "" for skipped,
// because the members are filled by position.
struct Shape {
  const char* input;
  // The complete list in order, not a sample: a row with {} asserts that nothing at all was
  // imported.
  Lines records;
  const char* skipped = "";  // a piece of the reason, "" for none
  // A piece of a remark on something that was imported but not exactly as the tool would show it.
  // With "" the notes are not looked at, so an unexpected one does not fail the row.
  const char* note = "";
};

// Imports bytes as the given format instead of letting the content decide, so a row can be as odd
// as it likes and still reach the importer it is meant for. The folder matters to inputs that
// include other files by relative names.
Imported import_as(InputFormat from, const std::string& bytes, const std::string& folder = ".") {
  // The fixed day decides which rows are over: 2020-05-01 is skipped as passed, while 2027-03-10
  // still makes a line. Moving it means checking the expected lines of the dated rows again.
  ImportOptions options = one_off_if(false);  // on 20 December 2026
  options.from = from;
  options.folder = folder;
  return import_bytes(bytes, "in", options);
}

// Joins the notes, one to a line, so that a test can search them for a piece of text. They are
// held apart from the skipped items: a time that runs past midnight gives a note while its
// reminder is still imported.
std::string notes_of(const Imported& imported) {
  std::string text;
  for (const Skipped& item : imported.notes) text += item.reason + "\n";
  return text;
}

// Runs each row as an import of its own, so nothing set up in one input, such as an OMIT or a
// #define, can reach the next. The checks are EXPECT and not ASSERT: a failing row prints its
// input and the rest of the table still runs.
void expect_shapes(InputFormat from, const std::vector<Shape>& shapes) {
  for (const Shape& shape : shapes) {
    const Imported imported = import_as(from, shape.input);
    // Holds for the rows with skipped items too: an entry that cannot be imported is reported in
    // the list and does not make the whole import fail.
    EXPECT_TRUE(imported.outcome.is_ok()) << shape.input;
    EXPECT_EQ(record_lines(imported), shape.records) << shape.input;
    // An empty piece is found in any string, so searching for it would prove nothing. It is read
    // instead as a demand that nothing was skipped.
    if (*shape.skipped == '\0') {
      EXPECT_TRUE(imported.skipped.empty()) << shape.input << "\n" << reasons(imported);
    } else {
      // Looks for a piece of the joined reasons, so a row may skip several items and name one. The
      // wording around that piece can change without touching the table.
      EXPECT_NE(reasons(imported).find(shape.skipped), std::string::npos) << shape.input << "\n"
                                                                          << reasons(imported);
    }
    // The guard leaves rows without a note unchecked, unlike the skipped items above, which must
    // then be absent.
    if (*shape.note != '\0') {
      EXPECT_NE(notes_of(imported).find(shape.note), std::string::npos) << shape.input << "\n"
                                                                        << notes_of(imported);
    }
  }
}

// A weekday with a day of the month is the first such weekday on or after that day. Sun 8 falls on
// the 8th to the 14th, which is the second Sunday, so SUN+2; Tue 2 falls on the 2nd to the 8th,
// which is no nth Tuesday, so it is skipped. Seven days back from Mon 1 is the last Monday of the
// month before: 1 Jun gives R05MON-1 and 1 Jan gives R12MON-1. A day before 1 March is 28 or 29
// February, so that row has no fixed day to write.
TEST(RemindImport, Shapes) {
  // Omitted days are not counted by a single plus: two working days before a Monday is Thursday,
  // so +2 becomes warn 4 days, while ++3 counts the weekend and stays 3. Where a weekend move
  // meets FROM or UNTIL, the written limit shifts to keep the same times. 7 March 2027 is a Sunday
  // that BEFORE moves to Friday the 5th: FROM the 7th loses it, so the line says from 2027-03-08,
  // and UNTIL the 6th keeps it, so the line says until 2027-03-07.
  expect_shapes(
      InputFormat::remind,
      {
          // Days of every year, month and week.
          {"REM 6 Jan MSG Dianne", {"S0106     Dianne"}},
          {"rem 6 january msg lower case", {"S0106     lower case"}},
          {"6 Jan Dianne, no keyword", {"S0106     Dianne, no keyword"}},
          {"REM 29 Feb MSG Leap", {"S0229     Leap"}},
          {"REM 1 MSG Rent", {"R**01     Rent"}},
          {"REM 31 MSG Long months", {"R**31     Long months"}},
          {"REM Mon MSG Gym", {"R**MON    Gym"}},
          {"REM Tue Thursday MSG Choir", {"R**TUE    Choir", "R**THU    Choir"}},
          {"REM Mon March MSG March Mondays", {"R03MON    March Mondays"}},
          // The weekday on or after a day, and back a week: nth and last.
          {"REM Sun 8 May MSG Mother", {"R05SUN+2  Mother"}},
          {"REM Thu 22 Nov MSG Thanks", {"R11THU+4  Thanks"}},
          {"REM Sat 1 MSG First Saturday", {"R**SAT+1  First Saturday"}},
          {"REM Mon 1 --7 MSG Last Monday", {"R**MON-1  Last Monday"}},
          {"REM Mon 1 -7 MSG Last, no OMIT", {"R**MON-1  Last, no OMIT"}},
          {"REM Mon 1 Jun --7 MSG Memorial", {"R05MON-1  Memorial"}},
          {"REM Mon 1 Jan --7 MSG Last of December", {"R12MON-1  Last of December"}},
          {"REM Wed 15 --14 MSG Back two weeks", {"R**WED+1  Back two weeks"}},
          {"REM Tue 2 Nov MSG Election", {}, "first Tuesday on or after the 2nd"},
          {"REM Fri 13 MSG Friday 13th", {}, "no nth or last weekday"},
          {"REM Mon Fri 1 MSG Either", {}, "first of several weekdays"},
          {"REM 1 -1 MSG Last day", {"R**-1     Last day"}},
          {"REM 20 --3 MSG Three before", {"R**17     Three before"}},
          {"REM 2 --3 MSG Into the month before", {}, "into the month before"},
          {"REM 15 Mar --3 MSG Ides less three", {"S0312     Ides less three"}},
          {"REM 2 Apr --3 MSG End of March", {"S0330     End of March"}},
          {"REM 1 Mar -1 MSG Last of February", {}, "February, whose length changes"},
          // Once, and series.
          {"REM 2027-03-10 MSG Dentist", {"R03102027 Dentist"}},
          {"REM 10 Apr 2027 MSG Written out", {"R04102027 Written out"}},
          {"REM 2027/04/10@14:05 MSG Shorthand time", {"R04102027 Shorthand time", "+ at 14:05"}},
          {"REM Mon 1 Mar 2027 MSG First Monday of March 2027",
           {"R03012027 First Monday of March 2027"}},
          {"REM 2020-05-01 MSG Moved", {}, "happened once, on 2020-05-01, which has passed"},
          {"REM 2027-01-04 *14 MSG Bins", {"R01042027DBins", "+ every 14 days"}},
          {"REM 2027-01-04 *1 UNTIL 2027-01-08 MSG Week", {"R01042027DWeek", "+ until 2027-01-08"}},
          {"REM 2027-02-01 THROUGH 5 Feb 2027 MSG Jury", {"R02012027DJury", "+ until 2027-02-05"}},
          {"REM 2025-01-04 *7 UNTIL 2025-06-01 MSG Over", {}, "series ended on 2025-06-01"},
          {"REM Fri UNTIL 2029-06-29 MSG Class", {"R**FRI    Class", "+ until 2029-06-29"}},
          {"REM Wed FROM 2027-02-03 MSG Piano", {"R**WED    Piano", "+ from 2027-02-03"}},
          {"REM 2027 MSG A year", {"R01012027DA year", "+ until 2027-12-31"}},
          {"REM Feb 2028 MSG A month", {"R02012028DA month", "+ until 2028-02-29"}},
          {"REM 13 2027 MSG The 13ths", {"R01132027MThe 13ths", "+ until 2027-12-31"}},
          {"REM 14 Mar FROM 2027-06-01 MSG From then", {"R03142028YFrom then"}},
          {"REM *7 MSG No start", {}, "without a full date"},
          // Times.
          {"REM Tue AT 18:30 MSG Choir", {"R**TUE    Choir", "+ at 18:30"}},
          {"REM Tue AT 6:30pm DURATION 1:30 MSG Evening",
           {"R**TUE    Evening", "+ at 18:30-20:00"}},
          {"REM 14 Mar AT 12:00am MSG Midnight, every year",
           {"R03141990YMidnight, every year", "+ at 00:00"}},
          {"REM Tue AT 23:00 DURATION 2:00 MSG Late",
           {"R**TUE    Late", "+ at 23:00"},
           "",
           "DURATION, which runs past midnight"},
          {"REM Tue AT 9:00 +15 *5 MSG Nagged",
           {"R**TUE    Nagged", "+ at 09:00"},
           "",
           "15 minutes before its time"},
          {"REM Tue AT 25:00 MSG Never", {}, "its time (AT)"},
          // Advance warnings.
          {"REM 6 Jan +5 MSG Birthday", {"S0106     Birthday", "+ warn 5 days"}},
          {"REM Mon ++2 MSG Twice plus", {"R**MON    Twice plus", "+ warn 2 days"}},
          {"REM 6 Jan +400 MSG Too far", {}, "longer than the 365 days"},
          {"REM Mon +2 OMIT Sat Sun MSG Working days", {"R**MON    Working days", "+ warn 4 days"}},
          {"OMIT Sat Sun\nREM Wed +3 MSG Over a weekend",
           {"R**WED    Over a weekend", "+ warn 5 days"}},
          {"OMIT Sat Sun\nREM Mon ++3 MSG Calendar days",
           {"R**MON    Calendar days", "+ warn 3 days"}},
          {"OMIT Sat Sun\nREM 15 +3 MSG Varies", {}, "the days before each time are not the same"},
          {"OMIT 25 Dec\nREM 6 Jan +5 MSG Far from it", {"S0106     Far from it", "+ warn 5 days"}},
          {"OMIT 1 Jan\nREM 3 Jan +4 MSG Over New Year", {}, "its day falls on different weekdays"},
          // Weekend moves.
          {"REM 15 OMIT Sat Sun AFTER MSG Pay", {"R**15     Pay", "+ weekend: after"}},
          {"REM 28 OMIT Saturday Sunday BEFORE MSG Pension",
           {"R**28     Pension", "+ weekend: before"}},
          {"OMIT Sat Sun\nREM 1 SKIP MSG Skipped", {"R**01     Skipped", "+ weekend: skip"}},
          {"REM 15 AFTER MSG Nothing to move off", {"R**15     Nothing to move off"}},
          {"REM 15 OMIT Sun AFTER MSG Sunday only", {}, "other than Saturday and Sunday"},
          {"OMIT 25 Dec\nREM 24 Dec AFTER MSG Never moved", {"S1224     Never moved"}},
          {"OMIT 26 Dec\nREM 25 Dec OMIT Sat Sun AFTER MSG Over the holiday",
           {},
           "OMIT lines leave out"},
          {"OMIT 24 Dec THROUGH 1 Jan\nREM 26 Dec AFTER MSG In a range",
           {},
           "OMIT lines leave out"},
          {"REM 2027-07-30 *1 UNTIL 2027-08-01 OMIT Sat Sun AFTER MSG Ends on a Sunday",
           {"R07302027DEnds on a Sunday", "+ until 2027-07-30; weekend: after"}},
          {"OMIT 1 Jan\nPUSH-OMIT-CONTEXT\nCLEAR-OMIT-CONTEXT\nREM 2 Jan AFTER MSG Cleared\n"
           "POP-OMIT-CONTEXT\nREM 1 Jan AFTER MSG Back again",
           {"S0102     Cleared"},
           "does not hold (Back again)"},
          {"OMIT 4 Jul MSG Independence", {"S0704     Independence"}},
          // An OMIT whose days are not known: what they could move is skipped.
          {"OMIT [easterdate(today())]\nREM 15 OMIT Sat Sun AFTER MSG Moved\nREM 16 MSG Not",
           {"R**16     Not"},
           "does not hold (Moved)"},
          {"IF 1\nOMIT 1 Jan\nENDIF\nREM 2 Jan +3 MSG Counted", {}, "(Counted)"},
          // remind holds FROM and UNTIL to the day a time moves to.
          {"REM Sun OMIT Sat Sun BEFORE FROM 2027-03-07 MSG Moved before its start",
           {"R**SUN    Moved before its start", "+ from 2027-03-08; weekend: before"}},
          {"REM Sat OMIT Sat Sun AFTER FROM 2027-03-07 MSG Moved into its start",
           {"R**SAT    Moved into its start", "+ from 2027-03-06; weekend: after"}},
          {"REM Sun OMIT Sat Sun BEFORE UNTIL 2027-03-06 MSG Moved into its end",
           {"R**SUN    Moved into its end", "+ until 2027-03-07; weekend: before"}},
          {"REM Sat OMIT Sat Sun AFTER UNTIL 2027-03-07 MSG Moved past its end",
           {"R**SAT    Moved past its end", "+ until 2027-03-05; weekend: after"}},
          // Where ZORV and remind part, a note says so.
          {"REM 29 MSG The 29th", {"R**29     The 29th"}, "", "29 February in leap years too"},
          {"REM Wed +3 UNTIL 2027-03-08 MSG Warned to the end",
           {"R**WED    Warned to the end", "+ until 2027-03-08; warn 3 days"},
           "",
           "a time after it"},
          {"REM Sun ++2 OMIT Sat Sun BEFORE MSG Warned and moved",
           {"R**SUN    Warned and moved", "+ weekend: before; warn 2 days"},
           "",
           "(BEFORE)"},
          // Texts.
          {"REM 6 Jan +5 MSG Dianne's birthday is %b.",
           {"S0106     Dianne's birthday is.", "+ warn 5 days"}},
          {"REM 1 MSG Board meeting, %b", {"R**01     Board meeting"}},
          {"REM 1 MSG %\"Rent%\" due %a for 50%%", {"R**01     Rent due for 50%"}},
          {"REM 1 MSF Two  spaces%_and a break", {"R**01     Two spaces and a break"}},
          {"REM 1 CAL Calendar only", {"R**01     Calendar only"}},
          {"REM 1 MSG [[bracketed]]", {}, "an expression"},
          {"REM 1 MSG %b", {}, "its message is empty"},
          {"REM 1 MSG Caf\xC3\xA9 %\xC3\xA9 cr\xC3\xA8me", {"R**01     Caf\xC3\xA9 cr\xC3\xA8me"}},
          {"REM 6 \\\n  Jan MSG Continued", {"S0106     Continued"}},
          // What a datebook has no form for.
          {"REM MSG Every day", {}, "it has no date"},
          {"REM Feb MSG February", {}, "every day of a month"},
          {"REM [trigger(today())] MSG Worked out", {}, "an expression"},
          {"REM 1 SATISFY [1]", {}, "an expression"},
          {"REM 1 SATISFY 1", {}, "SATISFY"},
          {"REM 17 Aug RUN backup", {}, "RUN"},
          {"REM 1 PS (x) show", {}, "printed calendars (PS)"},
          {"REM 25 Dec SPECIAL COLOR 255 0 0 Christmas, in red", {"S1225     Christmas, in red"}},
          {"REM 26 Dec SPECIAL colour 0 0 255 %b", {}, "its message is empty"},
          {"REM 1 SPECIAL SHADE 200 Shaded", {}, "printed calendars (SPECIAL)"},
          {"REM 1 SCHED _f MSG Scheduled", {}, "SCHED"},
          {"REM 1 MSG", {}, "its message is empty"},
          {"REM 1 2 MSG Two days", {}, "two days of the month"},
          {"REM Sat Sun 2027 MSG A year's weekends", {}, "weekdays of one year"},
          {"SET x 1\nFSET f(x) x\nBANNER Hi", {}, "sets up remind"},
          {"IF 1\nREM 1 MSG Inside\nENDIF\nREM 2 MSG After", {"R**02     After"}, "inside IF"},
          {"# comment\n; comment\n\n__EOF__\nREM 1 MSG After the end", {}},
      });
}

// INCLUDE reads a file from the folder import runs in; DO from the
// including file's; a folder stands for its .rem files.
TEST(RemindImport, Includes) {
  // The tree has one file reached by two ways, a folder with two .rem files and one of another
  // kind, so a wrong folder or a wrong choice of files shows in the lines.
  TempDir dir;
  dir.write("holidays.rem", "REM 4 Jul MSG Independence\n");
  dir.write("family/a.rem", "REM 2 Feb MSG Bob\n");
  // The path climbs out of family, so it resolves only when taken from the folder of b.rem itself;
  // from the folder of the main input it would miss holidays.rem.
  dir.write("family/b.rem", "DO ../holidays.rem\nREM 3 Mar MSG Carol\n");
  dir.write("family/notes.txt", "REM 4 Apr MSG Not a .rem file\n");
  // INCLUDE gets a full path because the test may run in any folder, while DO family depends on
  // the folder passed last. The missing file is named through [filedir()], which must be worked
  // out here although other expressions are skipped.
  const Imported imported =
      import_as(InputFormat::remind,
                "INCLUDE " + dir.path() + "/holidays.rem\nDO family\nDO [filedir()]/missing.rem\n" +
                    "INCLUDE -\n",
                dir.path());
  // Independence is read twice, directly and through b.rem, and is expected once. The 4 April
  // entry of notes.txt must not appear.
  EXPECT_EQ(record_lines(imported),
            (Lines{"S0202     Bob", "S0303     Carol", "S0704     Independence"}));
  // The number before the colon is the line of the input: the third includes the missing file, the
  // fourth standard input. Neither keeps the first two lines from being imported.
  EXPECT_NE(reasons(imported).find("3: it includes a file that cannot be read"), std::string::npos)
      << reasons(imported);
  EXPECT_NE(reasons(imported).find("4: it includes standard input"), std::string::npos);

  // One that includes itself stops, and says so.
  dir.write("loop.rem", "REM 5 May MSG Loop\nINCLUDE " + dir.path() + "/loop.rem\n");
  // Each round reads the same REM line before it includes the file again, so the input would never
  // end without a limit on depth. The repeated readings still give a single record.
  const Imported loop =
      import_as(InputFormat::remind, "INCLUDE " + dir.path() + "/loop.rem\n", dir.path());
  EXPECT_EQ(record_lines(loop), Lines{"S0505     Loop"});
  EXPECT_NE(reasons(loop).find("more than 8 deep"), std::string::npos) << reasons(loop);
}

// Most rows vary the date before the tab. A fifth weekday is skipped because a month may have
// four, while Sun-2 counts from the end and is kept. Easter offsets carry over as they are, so
// Easter-2 gives RE-2, and Easter=Ostern gives the day a second name, so Ostern+1 gives RE+1.
// CALENDAR=Julian lasts until the empty CALENDAR= line: 01/05 is skipped and 01/06 is taken. A
// month alone is its first day, so June gives S0601, but June* is skipped.
TEST(CalendarImport, Shapes) {
  // The later rows are about lines and the preprocessor. A line that starts with a tab joins the
  // entry above with one space; after a line without a tab, or after a skipped date, it is
  // dropped, so it cannot end up in another entry's text. A comment is cut out without a space,
  // which is why A and B meet as AB. A defined name is replaced until its #undef: WHO's becomes
  // Anne's on 07/08, and WHO stays as it is on 07/09.
  expect_shapes(
      InputFormat::calendar,
      {
          {"03/14\tPi", {"S0314     Pi"}},
          {"3/14\tShort", {"S0314     Short"}},
          {"03 14\tTwo numbers", {"S0314     Two numbers"}},
          {"Mar 17\tNamed", {"S0317     Named"}},
          {"March 17\tIn full", {"S0317     In full"}},
          {"17 Mar\tDay first", {"S0317     Day first"}},
          {"Jun. 21\tWith a stop", {"S0621     With a stop"}},
          {"Jun/21\tWith a slash", {"S0621     With a slash"}},
          {"12/25*\tMarked as moving", {"S1225     Marked as moving"}},
          {"June\tA month alone", {"S0601     A month alone"}},
          {"June*\tWith a star", {}, "shows on no day"},
          {"15 *\tEvery month", {"R**15     Every month"}},
          {"*/28\tEvery month too", {"R**28     Every month too"}},
          {"* 1\tAnd so", {"R**01     And so"}},
          {"Thursday\tEvery Thursday", {"R**THU    Every Thursday"}},
          {"Fri\tEvery Friday", {"R**FRI    Every Friday"}},
          {"May Sun+2\tMother", {"R05SUN+2  Mother"}},
          {"05/Sun+2\tWith a slash", {"R05SUN+2  With a slash"}},
          {"04/SunLast\tLast", {"R04SUN-1  Last"}},
          {"10/MonLast*\tStarred", {"R10MON-1  Starred"}},
          {"11/ThuFourth\tWords", {"R11THU+4  Words"}},
          {"Mar/MonSecond\tNamed month", {"R03MON+2  Named month"}},
          {"MonFirst\tEvery month's", {"R**MON+1  Every month's"}},
          {"*/FriLast\tEvery month's last", {"R**FRI-1  Every month's last"}},
          {"05/Sun-2\tSecond last", {"R05SUN-2  Second last"}},
          {"Sep Sun+5\tFifth", {}, "first such weekday of the next month"},
          {"MonFifth\tFifth of every month", {}, "fifth weekday"},
          {"05/Sun-5\tNo such", {}, "none that calendar's files write"},
          {"Wed*\tStarred weekday", {}, "first such weekday of each month alone"},
          {"Easter\tEaster", {"RE        Easter"}},
          {"Easter-2\tGood Friday", {"RE-2      Good Friday"}},
          {"easter+49\tPentecost", {"RE+49     Pentecost"}},
          {"Easter=Ostern\nOstern+1\tMonday", {"RE+1      Monday"}},
          {"Paskha\tOrthodox", {}, "Orthodox Easter (Paskha)"},
          {"Paskha=Pascha\nPascha-7\tPalm Sunday", {}, "Orthodox Easter"},
          {"02/29\tLeap", {}, "1 March in other years"},
          {"02/30\tNo such day", {}, "no day of the year"},
          {"13/01\tNo such month", {}, "no day of the year"},
          {"ChineseNewYear\tMoon", {}, "none that calendar's files write"},
          {"CALENDAR=Julian\n01/05\tOld style\nCALENDAR=\n01/06\tNew style",
           {"S0106     New style"},
           "Julian calendar (CALENDAR=Julian)"},
          {"LANG=utf-8\n01/06\tAfter LANG", {"S0106     After LANG"}, "", "LANG= line"},
          // Texts: a tab line adds to the entry above, a line without a tab
          // is none.
          {"04/SunLast\tClocks,\n\tsummer time\n\t\nno tab\n\tnot added",
           {"R04SUN-1  Clocks, summer time"}},
          {"\tBelongs to nothing\n01/01\tNew", {"S0101     New"}},
          {"02/29\tSkipped\n\tnot added\n01/01\tNew", {"S0101     New"}, "1 March"},
          // The preprocessor's part.
          {"/* a\n01/01\tin the comment\n*/ 01/02\tAfter it", {"S0102     After it"}},
          {"01/01\tA/*x*/B", {"S0101     AB"}},
          {"01/01\tMother's day /* not a comment after a quote */",
           {"S0101     Mother's day /* not a comment after a quote */"}},
          {"01/01\tOpen /* to the end\n01/02\tLost", {"S0101     Open"}, "", "not closed"},
          {"#define WHO Anne\n07/08\tWHO's birthday\n#undef WHO\n07/09\tWHO again",
           {"S0708     Anne's birthday", "S0709     WHO again"}},
          {"#ifndef X\n#define X\n01/01\tGuarded\n#endif\n#ifdef X\n01/02\tDefined\n#else\n"
           "01/03\tNot\n#endif",
           {"S0101     Guarded", "S0102     Defined"}},
          {"#if 0\n01/01\tNot worked out\n#endif", {}, "#if is not worked out"},
          {"#define F(x) x\n01/01\tArgs", {"S0101     Args"}, "takes arguments"},
      });
}

// A name defined as a long text, named again and again, makes no line
// longer than a bound: that line is skipped, and the next read.
TEST(CalendarImport, NamesMakeNoEndlessLine) {
  // Twenty names of 5000 letters each come to 100000 bytes, well over the bound of 65536, although
  // both lines are far shorter as written. The #define line itself stays within the bound.
  std::string names;
  for (int i = 0; i < 20; ++i) names += "L ";
  const Imported imported =
      import_as(InputFormat::calendar, "#define L " + std::string(5000, 'x') + "\n01/01\t" + names +
                                           "\n\tmore\n01/02\tAfter\n");
  // The tab line with "more" belonged to the skipped entry, so it must vanish with it and not turn
  // up in the text of the entry after.
  EXPECT_EQ(record_lines(imported), Lines{"S0102     After"});
  EXPECT_NE(reasons(imported).find("2: the names its #define lines give make it longer than "
                                   "65536 bytes"),
            std::string::npos)
      << reasons(imported);
}

// Follows an include inside an included file, and checks that an include that fails costs just its
// own line.
TEST(CalendarImport, Includes) {
  TempDir dir;
  dir.write("calendar.family", "02/02\tBob\n#include \"sub/calendar.more\"\n");
  dir.write("sub/calendar.more", "03/03\tCarol\n");
  const Imported imported = import_as(
      InputFormat::calendar,
      "#include \"calendar.family\"\n#include <calendar.no-such-file>\n#include calendar.x\n",
      dir.path());
  // Bob's file is included by the input and Carol's by Bob's file, so both lines appear only if
  // the second include is followed too.
  EXPECT_EQ(record_lines(imported), (Lines{"S0202     Bob", "S0303     Carol"}));
  // The reason repeats the name as it was written, without its brackets, so that a user can tell
  // which file to look for.
  EXPECT_NE(reasons(imported).find("2: it includes calendar.no-such-file, which cannot be found"),
            std::string::npos)
      << reasons(imported);
  // A name without quotes or angle brackets counts as no name, so this line is reported
  // differently from a file that was sought and not found.
  EXPECT_NE(reasons(imported).find("3: its #include names no file"), std::string::npos);
}

// calendar's own files, where they are installed, are named and not read.
TEST(CalendarImport, SystemFilesAreNamed) {
  // No folder is passed, and whether the holiday file exists depends on the machine, so the test
  // has to hold in both cases. The entry of 1 January must be imported either way.
  const Imported imported =
      import_as(InputFormat::calendar, "#include <calendar.usholiday>\n01/01\tMine\n");
  EXPECT_EQ(record_lines(imported), Lines{"S0101     Mine"});
  // Any note here can only concern the installed file, since the other line is plain. Without a
  // note the file was not found, and the include must then be among the skipped items.
  if (!notes_of(imported).empty()) {
    EXPECT_NE(notes_of(imported).find("calendar's own file"), std::string::npos);
  } else {
    EXPECT_NE(reasons(imported).find("cannot be found"), std::string::npos);
  }
}

// Told apart by what they hold, whatever their names.
TEST(TextImport, WhatAFileIs) {
  // The kind is the exact answer expected of what_text_file_is; detect stands for a text that is
  // neither of the two.
  struct Case {
    const char* bytes;
    InputFormat kind;
  };
  // Near misses matter as much as clear cases: "# reminders" is a remind comment and "#include" a
  // calendar line, though both begin with the same sign. Leading spaces, lower case and a comment
  // before the first entry must not mislead the choice, and a datebook line or an empty text must
  // be claimed by neither.
  const Case cases[] = {
      {"# reminders\n\nREM 1 MSG x\n", InputFormat::remind},
      {"  rem Mon MSG Gym\n", InputFormat::remind},
      {"SET x 1\n", InputFormat::remind},
      {"INCLUDE other.rem\n", InputFormat::remind},
      {"/* mine */\n03/14\tPi\n", InputFormat::calendar},
      {"#include <calendar.usholiday>\n", InputFormat::calendar},
      {"LANG=utf-8\n", InputFormat::calendar},
      {"Thursday\tBins\n", InputFormat::calendar},
      {"Easter-2\tGood Friday\n", InputFormat::calendar},
      {"hello world\n", InputFormat::detect},
      {"B0101     a datebook line\n", InputFormat::detect},
      {"", InputFormat::detect},
  };
  for (const Case& c : cases) EXPECT_EQ(what_text_file_is(c.bytes), c.kind) << c.bytes;
  // These two go through the whole import with no format given, and the name "x" has no ending to
  // help, so the content alone must lead to the right importer.
  EXPECT_EQ(record_lines(import_bytes("REM 1 MSG Rent\n", "x")), Lines{"R**01     Rent"});
  EXPECT_EQ(record_lines(import_bytes("01/01\tNew\n", "x")), Lines{"S0101     New"});
}

}  // namespace
}  // namespace zorv
