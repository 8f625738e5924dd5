// vCards as records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/imports.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// Each rule of reading birthdays and anniversaries, on a small card.
TEST(Import, FromVcards) {
  // One row of the table: an input held in memory and what the import must make of it, both the
  // records it keeps and the contacts it skips.
  struct Case {
    const char* rule;
    // The whole input, not just one card: rows may join two cards, or spell out BEGIN and END
    // themselves to control line ends and the version.
    std::string bytes;
    // Kind letter, month, day, year, then the text; a date without a year has four spaces in its
    // place, as in "B0203     Ann". Empty when the contact is skipped.
    Lines records;
    const char* skipped;  // a word of the reason, or "" for none
  };
  // Order inside a row can matter. Among Apple's labelled dates, item3's label follows its date
  // and item4's precedes it, which works because import_vcards gathers the labels in a first pass;
  // item5 has none and falls back to "Date". With X-APPLE-OMIT-YEAR=1604 on a 1900 date the two
  // years differ, so 1900 stays.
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
      {"a birthday of another calendar",
       card("FN:Ann\r\nBDAY;CALSCALE=chinese:19400815\r\n"),
       {},
       "another calendar (CALSCALE=chinese)"},
      {"a birthday said to be Gregorian",
       card("FN:Ann\r\nBDAY;CALSCALE=gregorian:19400815\r\n"),
       {"B08151940 Ann"},
       ""},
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
      {"a year to omit that is no year",
       card("FN:Ann\r\nBDAY;X-APPLE-OMIT-YEAR=99999999999:1980-01-18\r\n"),
       {},
       "X-APPLE-OMIT-YEAR=99999999999 is not a year"},
      {"the day of death", card("FN:Ann\r\nDEATHDATE:20100301\r\n"), {"S03012010 Death: Ann"}, ""},
      {"a name in two forms of Unicode is one",
       card("FN:Jos\xC3\xA9\r\nBDAY:19800118\r\n") + card("FN:Jose\xCC\x81\r\nBDAY:19800118\r\n"),
       {"B01181980 Jos\xC3\xA9"},
       ""},
      {"control and direction characters are left out",
       card("FN:Ann\xE2\x80\xAE\xC2\x9B"
            "2J\x7F\r\nBDAY:19800118\r\n"),
       {"B01181980 Ann2J"},
       ""},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh result, so no record or reason carries over to the next one.
    const Imported imported = import_bytes(c.bytes, "in.vcf");
    // Holds for the skipping rows too: a contact left out is no failure of the import as a whole.
    // The rule is printed because all rows share these checks.
    EXPECT_EQ(imported.outcome.message, "") << c.rule;
    // Compares the full list, so an extra record or a changed order fails as well.
    EXPECT_EQ(record_lines(imported), c.records) << c.rule;
    // Tests the first character, since == on a const char* would compare addresses.
    if (*c.skipped == '\0') {
      // Needs its own branch: searching for "" succeeds in any text, so the check below would let
      // unexpected skips through.
      EXPECT_EQ(reasons(imported), "") << c.rule;
    } else {
      // A part is enough, as import_vcards wraps the reason: the year alone gives "birthday:
      // '1985' has no month and day (Ann)".
      EXPECT_NE(reasons(imported).find(c.skipped), std::string::npos)
          << c.rule << ": " << reasons(imported);
    }
  }
}

}  // namespace
}  // namespace zorv
