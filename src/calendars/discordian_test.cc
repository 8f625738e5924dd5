/*
 * Checks the Discordian and Illuminati lines for the same dates in one table. Both take their
 * season and day from the same arithmetic, so each row tests that once and the two wordings and
 * year offsets separately.
 */
#include "calendars/discordian.h"

#include <gtest/gtest.h>

#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(Discordian, Texts) {
  struct Case {
    int32_t year, month, day;
    const char* discordian;
    const char* illuminati;
  };
  // The year offsets are 1166 and 4000, so 1997 gives 3163 and 5997, and -44 gives 1122 and 3956.
  // 31 December 1996 is day 366: the seasons count it as 365, the 73rd day of the fifth season,
  // while the weekday uses 366 % 5 = 1.
  const Case cases[] = {
      {1997, 1, 1, "Sweetmorn, Chaos 1st, y.C. 3163\n", "Verwirrung 1st, A.L. 5997\n"},
      {1996, 2, 29, "St. Tib's Day, y.C. 3162\n", "Heiligefliegendekindersheissetag, A.L. 5996\n"},
      {1996, 3, 1, "Sweetmorn, Chaos 60th, y.C. 3162\n", "Verwirrung 60th, A.L. 5996\n"},
      {1997, 3, 1, "Setting Orange, Chaos 60th, y.C. 3163\n", "Verwirrung 60th, A.L. 5997\n"},
      {1996, 3, 13, "Pungenday, Chaos 72nd, y.C. 3162\n", "Verwirrung 72nd, A.L. 5996\n"},
      {1996, 3, 14, "Prickle-Prickle, Chaos 73rd, y.C. 3162\n", "Verwirrung 73rd, A.L. 5996\n"},
      {1996, 3, 15, "Setting Orange, Discord 1st, y.C. 3162\n", "Zweitracht 1st, A.L. 5996\n"},
      {1997, 3, 15, "Prickle-Prickle, Discord 1st, y.C. 3163\n", "Zweitracht 1st, A.L. 5997\n"},
      {1997, 10, 26, "Prickle-Prickle, The Aftermath 7th, y.C. 3163\n",
       "Realpolitik 7th, A.L. 5997\n"},
      {1996, 12, 30, "Setting Orange, The Aftermath 72nd, y.C. 3162\n",
       "Realpolitik 72nd, A.L. 5996\n"},
      {1996, 12, 31, "Sweetmorn, The Aftermath 73rd, y.C. 3162\n", "Realpolitik 73rd, A.L. 5996\n"},
      {1997, 12, 31, "Setting Orange, The Aftermath 73rd, y.C. 3163\n",
       "Realpolitik 73rd, A.L. 5997\n"},
      {-44, 3, 15, "Setting Orange, Discord 1st, y.C. 1122\n", "Zweitracht 1st, A.L. 3956\n"},
      {1998, 8, 10, "Boomtime, Bureaucracy 3rd, y.C. 3164\n",
       "Beamtennherrschaft 3rd, A.L. 5998\n"},
      {1998, 5, 27, "Boomtime, Confusion 1st, y.C. 3164\n", "Unordnung 1st, A.L. 5998\n"},
  };
  for (const Case& c : cases) {
    const ShownDate date = shown(c.year, c.month, c.day);
    // EXPECT lets the second line be checked even when the first is wrong, which tells a fault in
    // the shared arithmetic from one in a single wording.
    EXPECT_EQ(text_of(discordian_text, date), c.discordian);
    EXPECT_EQ(text_of(illuminati_text, date), c.illuminati);
  }
}

}  // namespace
}  // namespace zorv
