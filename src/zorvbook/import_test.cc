/*
 * Checks the import from raw bytes to the datebook file: the vCard reader alone, both importers
 * through import_bytes, the cleaning of texts, and the merge. The import rules are rows of tables,
 * whose small inputs are built by card, calendar and event and whose results are compared as
 * finished record lines and as reasons for skipping. Further tests read sample files under
 * ZORV_TESTDATA. The merge tests work in a temporary directory, and one of them makes a write fail
 * in a child process.
 */
#include "zorvbook/import.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "zorvbook/vcard.h"

using namespace std::string_literals;

namespace zorv {
namespace {

using Lines = std::vector<std::string>;

// Goes through sorted_unique, so the expected lines stand in datebook order, not in the order of
// the input, and a record given twice shows once.
Lines record_lines(const Imported& imported) {
  Lines lines;
  for (const NewRecord& record : sorted_unique(imported.records)) lines.push_back(record.line());
  return lines;
}

// One line for each skipped item, with its line number, so that a failed check shows what was
// skipped and where. Nothing skipped gives an empty text.
std::string reasons(const Imported& imported) {
  std::string text;
  for (const Skipped& item : imported.skipped)
    text += std::to_string(item.line) + ": " + item.reason + "\n";
  return text;
}

// Opened as binary so that CR and LF arrive as they are in the file; the merge tests compare them
// byte by byte.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One card carries many of the forms at once. In a folded line the first blank belongs to the
// fold: "Jane" and a line of two spaces and "Doe" give "Jane Doe", while the tab before "folded"
// disappears. The blank line inside the card must not end it. The second card uses bare LF line
// ends.
TEST(VcardReader, LinesFoldsParametersAndEscapes) {
  const std::vector<Vcard> cards = read_vcards(
      "\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nfn:Jane\r\n  Doe\r\n"
      "item1.X-ABLabel;TYPE=\"a,b\";x-Other=1,2:_$!<Anniversary>!$_\r\n"
      "NOTE:one\\, two\\; three\\nfour\\\\\r\n\r\n"  // a blank line inside the card
      "TEL;HOME;VOICE:123\r\n\tfolded with a tab\r\nEND:VCARD\r\n\r\n"
      "BEGIN:VCARD\nN:Doe;John;;;\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 2u);
  const Vcard& card = cards[0];
  EXPECT_EQ(card.line, 2u);
  ASSERT_NE(card.find("FN"), nullptr);
  EXPECT_EQ(card.find("FN")->value, "Jane Doe");
  EXPECT_EQ(card.find("FN")->line, 4u);
  // Names are looked up in upper case whatever the case in the file, while the group before the
  // dot keeps its spelling. The quotes shield the comma in TYPE, so the whole "a,b" is one value;
  // the unquoted 1,2 is a list, of which parameter gives the first.
  const VcardProperty* label = card.find("X-ABLABEL");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->group, "item1");
  EXPECT_EQ(label->parameter("TYPE"), "a,b");
  EXPECT_EQ(label->parameter("X-OTHER"), "1");
  // The value is kept raw, and text_value undoes the escapes. The doubled backslash at the end
  // must come out as one, without touching the line end.
  EXPECT_EQ(text_value(card.find("NOTE")->value), "one, two; three\nfour\\");
  // HOME and VOICE stand without a name, as version 2.1 writes them, and count as TYPE; the first
  // one is returned.
  EXPECT_EQ(card.find("TEL")->parameter("TYPE"), "HOME");
  EXPECT_EQ(card.find("TEL")->value, "123folded with a tab");
  // Empty parts are kept, so each part of N stays at its own index.
  EXPECT_EQ(text_components(cards[1].find("N")->value), (Lines{"Doe", "John", "", "", ""}));
}

// A quoted-printable line that ends in = goes on in the next line, which needs no leading blank as
// a fold does. In NOTE the break falls right after =E9, and the =20 that opens the next line must
// still become a space. The values come out in UTF-8 whatever the charset: the single byte E9 of
// ISO-8859-1 becomes C3 A9.
TEST(VcardReader, QuotedPrintableAndCharsets) {
  const std::vector<Vcard> cards = read_vcards(
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen =\r\nM=C3=BCller\r\n"
      "NOTE;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Caf=E9=\r\n"
      "=20au lait\r\n"
      "ORG;CHARSET=SHIFT_JIS:\x88\xc0\x93\xa1\r\n"
      "TITLE:Krak\xf3w\r\n"  // 8-bit without a charset
      "END:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].find("FN")->value, "J\xC3\xBCrgen M\xC3\xBCller");
  EXPECT_EQ(cards[0].find("NOTE")->value, "Caf\xC3\xA9 au lait");
  EXPECT_EQ(cards[0].find("ORG")->value, "\xE5\xAE\x89\xE8\x97\xA4");
  // With no charset named and bytes that are not UTF-8, F3 is read as in ISO-8859-1 and becomes C3
  // B3.
  EXPECT_EQ(cards[0].find("TITLE")->value, "Krak\xC3\xB3w");
  for (const std::string& value : {"ok"s, "\xC3\xA9"s, "\xF0\x9F\x8E\x82"s})
    EXPECT_TRUE(is_utf8(value));
  // In order: a lead byte with nothing after it, Latin-1 text, an overlong form, a surrogate, and
  // a value past U+10FFFF. Only a strict check turns down the last three, whose bytes otherwise
  // have the shape of UTF-8.
  for (const std::string& value :
       {"\xC3"s, "\xE9t\xE9"s, "\xC0\xAF"s, "\xED\xA0\x80"s, "\xF5\x80\x80\x80"s}) {
    EXPECT_FALSE(is_utf8(value));
  }
}

TEST(VcardReader, RealFilesKeepTheirNames) {
  struct Case {
    const char* file;
    size_t cards;
    // The FN of the first card with its escapes undone; empty also when that card has no FN.
    const char* first_name;
  };
  const Case cases[] = {
      {"android-vcard-v21_japanese_2.vcf", 1,
       "\xE5\xAE\x89\xE8\x97\xA4 \xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89 1"},
      {"android-vcard-v30_ios_613_multiline.vcf", 1, "Bob Smith"},
      {"kcontacts-vcard10.vcf", 5, ""},
      {"ical-rs-vcard_input.vcf", 1, "J. Doe"},
      {"libical-leaktest.vcf", 3, "Derik Stenerson"},
  };
  for (const Case& c : cases) {
    const std::vector<Vcard> cards =
        read_vcards(file_bytes(ZORV_TESTDATA "/import/" + std::string(c.file)));
    // An ASSERT, not an EXPECT: with no cards, cards[0] below would be read out of bounds.
    ASSERT_EQ(cards.size(), c.cards) << c.file;
    const VcardProperty* fn = cards[0].find("FN");
    EXPECT_EQ(fn != nullptr ? text_value(fn->value) : "", c.first_name) << c.file;
  }
  // The quoted-printable address split by a soft line break, in UTF-8.
  const std::vector<Vcard> broken =
      read_vcards(file_bytes(ZORV_TESTDATA "/import/kcontacts-vcard10.vcf"));
  // Index 2 is the street, the third part of an ADR.
  EXPECT_EQ(text_components(broken[1].find("ADR")->value)[2],
            "AAAAAAA-A\xC3\xA4"
            "AAAAA 11");
}

std::string card(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// Each rule of reading birthdays and anniversaries, on a small card.
TEST(Import, FromVcards) {
  // One rule and a card that shows it. The rule's name is printed with a failed check, which is
  // how a row is found in the table.
  struct Case {
    const char* rule;
    std::string bytes;
    Lines records;
    const char* skipped;  // a word of the reason, or "" for none
  };
  // A record line is the kind, two digits each for month and day, four columns for the year, a
  // space and the text, so a missing year leaves five spaces before the name. The year 1604 counts
  // as none even without a mark, while 1900 is dropped only when X-APPLE-OMIT-YEAR names it: with
  // a mark for 1604, the birthday of 1900 keeps its year. An X-ABDATE finds its label through the
  // shared group, such as item3, whichever of the two comes first.
  const Case cases[] = {
      {"a date", card("FN:Ann\r\nBDAY:19800118\r\n"), {"B01181980 Ann"}, ""},
      {"a date with dashes",
       card("BDAY;VALUE=DATE:1963-09-21\r\nFN:Ann\r\n"),
       {"B09211963 Ann"},
       ""},
      {"a date with a time keeps its date",
       card("FN:Ann\r\nBDAY:19531015T231000Z\r\n"),
       {"B10151953 Ann"},
       ""},
      {"no year", card("FN:Ann\r\nBDAY:--0203\r\n"), {"B0203     Ann"}, ""},
      {"no year, with dashes", card("FN:Ann\r\nBDAY:--02-03\r\n"), {"B0203     Ann"}, ""},
      {"the phones' year for none", card("FN:Ann\r\nBDAY:1604-02-29\r\n"), {"B0229     Ann"}, ""},
      {"Apple's year for none",
       card("FN:Ann\r\nBDAY;X-APPLE-OMIT-YEAR=1900:1900-05-06\r\n"),
       {"B0506     Ann"},
       ""},
      {"Apple's mark for another year",
       card("FN:Ann\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1900-05-06\r\n"),
       {"B05061900 Ann"},
       ""},
      {"a birthday in words", card("FN:Ann\r\nBDAY;VALUE=text:circa 1800\r\n"), {}, "circa 1800"},
      {"a year alone", card("FN:Ann\r\nBDAY:1985\r\n"), {}, "no month and day"},
      {"a day that does not exist", card("FN:Ann\r\nBDAY:2023-02-29\r\n"), {}, "does not exist"},
      {"one birthday in two languages",
       card("FN:Ann\r\nBDAY;ALTID=1;LANGUAGE=en:19800118\r\nBDAY;ALTID=1;LANGUAGE=fr:19800118\r\n"),
       {"B01181980 Ann"},
       ""},
      {"the name from N",
       card("N:Doe;Jane;Q.;Dr.;Jr.\r\nBDAY:19800118\r\n"),
       {"B01181980 Dr. Jane Q. Doe Jr."},
       ""},
      {"no name", card("BDAY:19800118\r\n"), {}, "without a name"},
      {"an anniversary",
       card("FN:Ann\r\nANNIVERSARY:19960415\r\n"),
       {"S04151996 Anniversary: Ann"},
       ""},
      {"Outlook's",
       card("FN:Ann\r\nX-MS-ANNIVERSARY:1996-04-15\r\n"),
       {"S04151996 Anniversary: Ann"},
       ""},
      {"Evolution's",
       card("FN:Ann\r\nX-EVOLUTION-ANNIVERSARY:1996-04-15\r\n"),
       {"S04151996 Anniversary: Ann"},
       ""},
      {"X-ANNIVERSARY",
       card("FN:Ann\r\nX-ANNIVERSARY:1996-04-15\r\n"),
       {"S04151996 Anniversary: Ann"},
       ""},
      {"Apple's labelled dates",
       card("FN:Ann\r\nitem3.X-ABDATE:1995-05-21\r\nitem3.X-ABLabel:_$!<Anniversary>!$_\r\n"
            "item4.X-ABLabel:Graduation\r\nitem4.X-ABDATE:2001-06-30\r\nitem5.X-ABDATE:2002-07-"
            "01\r\n"),
       {"S05211995 Anniversary: Ann", "S06302001 Graduation: Ann", "S07012002 Date: Ann"},
       ""},
      {"escapes and line breaks",
       card("FN:Ann\\, the\\nSecond\r\nBDAY:19800118\r\n"),
       {"B01181980 Ann, the Second"},
       ""},
      {"LF line ends and a blank line",
       "BEGIN:VCARD\n\nFN:Ann\nBDAY:19800118\nEND:VCARD\n",
       {"B01181980 Ann"},
       ""},
      {"quoted-printable 2.1",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=C3=89mile "
       "=\r\nZola\r\n"
       "BDAY:18400402\r\nEND:VCARD\r\n",
       {"B04021840 \xC3\x89mile Zola"},
       ""},
  };
  for (const Case& c : cases) {
    const Imported imported = import_bytes(c.bytes, "in.vcf", false);
    EXPECT_EQ(imported.error, "") << c.rule;
    // Compared for the rows with a skip reason too, where the empty list shows that the skipped
    // item left no record behind.
    EXPECT_EQ(record_lines(imported), c.records) << c.rule;
    if (*c.skipped == '\0') {
      EXPECT_EQ(reasons(imported), "") << c.rule;
    } else {
      EXPECT_NE(reasons(imported).find(c.skipped), std::string::npos)
          << c.rule << ": " << reasons(imported);
    }
  }
}

std::string calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// The lines carry no UID of their own accord; a row gives one where it matters, and two events
// with the same UID form a series.
std::string event(const std::string& lines) {
  return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

// Each rule of reading calendars, on a small one.
TEST(Import, FromCalendars) {
  struct Case {
    const char* rule;
    std::string bytes;
    bool one_off;
    Lines records;
    const char* skipped;
  };
  // The zone has a DTSTART and a yearly rule of its own, by weekday. Used alone, it shows that
  // only VEVENTs are read. Used with an event at half past midnight on 1 January, it shows that
  // the local date is kept, though in UTC it is still 31 December.
  const std::string auckland =
      "BEGIN:VTIMEZONE\r\nTZID:Pacific/Auckland\r\nBEGIN:STANDARD\r\nDTSTART:19700405T030000\r\n"
      "TZOFFSETFROM:+1300\r\nTZOFFSETTO:+1200\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\nEND:"
      "STANDARD\r\n"
      "END:VTIMEZONE\r\n";
  // Three rows traced. Ann's two birthdays of 2023 and 2024 share a UID and a day, so the first
  // gives the record, its year is dropped because it is a celebration's, and the second is passed
  // over. Founding is no birthday, so it keeps the earlier of its years, 2021, though that event
  // comes second. The long summary has 80 letters and two characters of two bytes each; the limit
  // of 81 would split the first of these, so only the letters stay.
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
      {"weekly",
       calendar(event(
           "UID:1\r\nDTSTART:20240105T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\nSUMMARY:Reboot\r\n")),
       false,
       {},
       "weekly"},
      {"the second Sunday of May",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY="
                      "2SU\r\nSUMMARY:Mother's Day\r\n")),
       false,
       {},
       "second Sunday of May"},
      {"every other year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;INTERVAL="
                      "2\r\nSUMMARY:Biennale\r\n")),
       false,
       {},
       "every 2 years"},
      {"two months a year",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nRRULE:FREQ=YEARLY;BYMONTH=5,"
                      "11\r\nSUMMARY:Twice\r\n")),
       false,
       {},
       "more than one date"},
      {"once",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nSUMMARY:Party\r\n")),
       false,
       {},
       "--one-off"},
      {"once, with --one-off",
       calendar(event("UID:1\r\nDTSTART;VALUE=DATE:20240512\r\nSUMMARY:Party\r\n")),
       true,
       {"S05122024 Party"},
       ""},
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
       {"S01012024 New Year party"},
       ""},
      {"a date-time in UTC",
       calendar(
           event("UID:1\r\nDTSTART:20241231T233000Z\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Late\r\n")),
       false,
       {"S12312024 Late"},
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
  };
  for (const Case& c : cases) {
    // The source name ends in .ics for the reader of a message only; the kind is found from the
    // bytes. one_off comes from the row, as the same Party event is tried both ways: skipped
    // without it, a record with its year, 2024, with it.
    const Imported imported = import_bytes(c.bytes, "in.ics", c.one_off);
    EXPECT_EQ(imported.error, "") << c.rule;
    EXPECT_EQ(record_lines(imported), c.records) << c.rule << "\n" << reasons(imported);
    if (*c.skipped == '\0') {
      EXPECT_EQ(reasons(imported), "") << c.rule;
    } else {
      EXPECT_NE(reasons(imported).find(c.skipped), std::string::npos)
          << c.rule << ": " << reasons(imported);
    }
  }
}

// Inputs that are refused as a whole set error and give no records, unlike a single bad item,
// which goes to skipped. The vCalendar passes the test of its first line and is refused only
// later, for its version.
TEST(Import, WhatIsNotAContactOrACalendar) {
  EXPECT_NE(import_bytes("hello\n", "x", false).error.find("neither a vCard"), std::string::npos);
  EXPECT_NE(import_bytes("", "x", false).error.find("neither a vCard"), std::string::npos);
  EXPECT_NE(import_bytes("BEGIN:VCALENDAR\nVERSION:1.0\nEND:VCALENDAR\n", "x", false)
                .error.find("vCalendar 1.0"),
            std::string::npos);
  // Told apart by what they hold, not by their names.
  EXPECT_EQ(record_lines(import_bytes(card("FN:Ann\r\nBDAY:19800118\r\n"), "cal.ics", false)),
            Lines{"B01181980 Ann"});
}

// The real exports, each with what it gives.
TEST(Import, RealFiles) {
  // Here skipped is a count, since these files can hold several items left out for different
  // reasons.
  struct Case {
    const char* file;
    Lines records;
    size_t skipped;
    const char* error = "";
  };
  // Lines are sorted by month and day before kind, so in kcontacts-testfullvcard.vcf the
  // anniversary of 15 April comes before the birthday of 15 October.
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
      {"horde-exdate.ics", {"S04282002 (1961) Little Joe 5B"}, 0},
      {"ical4j-2207678.ics", {}, 1},
      {"ical4j-Australian32Holidays.ics",
       {"S01012002 New Year", "S01262002 Australia Day", "S04252002 ANZAC Day", "B06102002 Queen",
        "S12252002 Christmas", "S12262002 Boxing Day"},
       4},
      {"ical4j-blalor.ics", {}, 1},
      {"ical4j-calconnect2.ics", {}, 1},
      {"ical4j-invalid-korganizer.ics", {"B01162005 Ted"}, 0},
      {"ical4j-zidestoreical4jbomb.ics", {}, 1},
      {"icalendar-parsing_error.ics", {}, 2},
      {"node-ical-badRRULE.ics", {}, 3},
      {"node-ical-google-calendar-kiev-tz.ics", {}, 1},
      {"node-ical-yearly-recurring-unicode.ics",
       {"S07142012 F\xC3\xAAte Nationale - F\xC3\xA9ri\xC3\xA9"},
       0},
      {"vobject-radicale-0827.ics", {}, 1},
      {"vobject-vobject_0050.ics", {}, 1},
  };
  for (const Case& c : cases) {
    const Imported imported =
        import_bytes(file_bytes(ZORV_TESTDATA "/import/" + std::string(c.file)), c.file, false);
    EXPECT_NE(imported.error.find(c.error), std::string::npos) << c.file << ": " << imported.error;
    // A refused file has no records or skipped items to compare.
    if (*c.error != '\0') continue;
    EXPECT_EQ(record_lines(imported), c.records) << c.file;
    EXPECT_EQ(imported.skipped.size(), c.skipped) << c.file << "\n" << reasons(imported);
    for (const Skipped& item : imported.skipped)
      EXPECT_GT(item.line, 0u) << c.file << ": " << item.reason;
  }
  // --one-off: the RDATE that repeats DTSTART gives no second instance.
  const Imported once =
      import_bytes(file_bytes(ZORV_TESTDATA "/import/ical4j-calconnect2.ics"), "c", true);
  // The dated event keeps the year of its start, 2005. Without one_off the same file gives no
  // record and one skipped item, as the table above has it.
  EXPECT_EQ(record_lines(once), Lines{"S04112005 5 day daily repeating meeting"});
}

TEST(Import, RecordTexts) {
  // CR and LF each become a space, which is why two stand before c. The control characters 01 and
  // 7F vanish without leaving one, and the spaces at both ends go last.
  EXPECT_EQ(record_text("  a\tb\r\nc\x01\x7F "), "a b  c");
  // The three-byte character would end at byte 83, so it goes whole, and the space this leaves at
  // the end goes too.
  EXPECT_EQ(record_text(std::string(79, 'x') + " \xE2\x82\xAC"), std::string(79, 'x'));
  EXPECT_EQ(record_text(std::string(100, 'y')), std::string(81, 'y'));
  EXPECT_EQ(record_text(""), "");
}

// Merging into a datebook.
class MergeTest : public testing::Test {
 protected:
  // Jane Doe is already in the file of the first test and Christmas Day is new to it, so one merge
  // shows both counts. The year 0 must be written as blanks.
  std::vector<NewRecord> records = {{'B', 10, 26, 1952, "Jane Doe"},
                                    {'S', 12, 25, 0, "Christmas Day"}};
  // The fixture is built anew for each test, so no test sees the files of another.
  TempDir dir;
};

TEST_F(MergeTest, AddsWhatIsNewInTheFilesLineEnds) {
  // The last line has no line end, so the merge must add one before its first record, or the two
  // would run together. It must be CRLF, as in the rest of the file. The comment and the message
  // line must come through byte for byte.
  const std::string before =
      "# the family\r\nB10261952 Jane Doe\r\n!         a message";  // no final line end
  const std::string path = dir.write("family.own", before);
  // The file is replaced by a renamed temporary one, which would have a mode of its own unless the
  // old one were carried over.
  chmod(path.c_str(), 0640);
  MergeCount count;
  EXPECT_EQ(merge_into(path, records, count), "");
  EXPECT_EQ(count.added, 1u);
  EXPECT_EQ(count.already_there, 1u);
  EXPECT_EQ(file_bytes(path), before + "\r\nS1225     Christmas Day\r\n");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // The same again adds nothing and leaves the file as it is.
  MergeCount again;
  // Read before the second merge, so that the comparison covers the whole file and not just its
  // records.
  const std::string after = file_bytes(path);
  EXPECT_EQ(merge_into(path, records, again), "");
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(again.already_there, 2u);
  EXPECT_EQ(file_bytes(path), after);
}

TEST_F(MergeTest, MakesAMissingFileAndFollowsLinks) {
  // With no file there are no line ends to follow, and the new file gets LF.
  const std::string path = dir.at("new.own");
  MergeCount count;
  EXPECT_EQ(merge_into(path, records, count), "");
  EXPECT_EQ(file_bytes(path), "B10261952 Jane Doe\nS1225     Christmas Day\n");
  dir.write("real/family.own", "B01011900 Old\n");
  dir.link("real/family.own", "link.own");
  // Renaming over the link itself would put a plain file in its place and leave the real one as it
  // was. So both are checked: the real file has the new records, and the link is still a link.
  EXPECT_EQ(merge_into(dir.at("link.own"), records, count), "");
  EXPECT_EQ(file_bytes(dir.at("real/family.own")),
            "B01011900 Old\nB10261952 Jane Doe\nS1225     Christmas Day\n");
  struct stat status;
  // lstat looks at the link itself, where stat would follow it and report the plain file.
  ASSERT_EQ(lstat(dir.at("link.own").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A write that fails half-way (the file size limit stands in for a full
// disk) leaves the old file whole and no temporary file behind.
TEST_F(MergeTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string before = "B01011900 Old\n";
  const std::string path = dir.write("family.own", before);
  std::vector<NewRecord> many;
  // The texts differ, so none is dropped as a duplicate. The shortest line, for Event 0, takes 18
  // bytes with its line end, so the whole is at least 36000 bytes and far above the limit of 4096
  // set below.
  for (int i = 0; i < 2000; ++i) many.push_back({'S', 1, 1, 0, "Event " + std::to_string(i)});
  // The limit is set in a child process, because a lowered hard limit cannot be raised again
  // without privilege and would hold for the tests that follow.
  const pid_t pid = fork();
  if (pid == 0) {
    // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write fail with an
    // error that merge_into can handle and report.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    MergeCount count;
    const std::string error = merge_into(path, many, count);
    // _exit ends the child without running destructors or exit handlers, so it does not touch the
    // parent's temporary directory or test report. An EXPECT that failed here would not reach the
    // parent, so the exit status carries the result.
    _exit(error.find("it is unchanged") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // WIFEXITED comes first, since a child killed by a signal has no exit status to read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes(path), before);
  size_t files = 0;
  // Any other name in the directory would be a temporary file left over from the failed write.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "family.own");
  }
  EXPECT_EQ(files, 1u);
  if (geteuid() != 0) {  // root writes into any folder
    // Without the right to write in the directory no temporary file can be made beside the
    // datebook, even though the file itself could be written. The merge must then fail rather than
    // write over the file in place.
    chmod(dir.path().c_str(), 0500);
    MergeCount count;
    EXPECT_NE(merge_into(path, records, count).find("cannot write beside"), std::string::npos);
    // The rights are given back before the test ends, so that the files in the directory can be
    // removed again.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(file_bytes(path), before);
  }
}

}  // namespace
}  // namespace zorv
