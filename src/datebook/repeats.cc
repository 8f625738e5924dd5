/*
 * Decides whether a reminder falls on a Julian Day Number and counts the days its rule gave
 * earlier. The test is layered: rule_gives() applies the repeat rule with every and on,
 * reminder_occurs_on() adds the from, until, except and times limits, and reminder_starts_on()
 * applies the weekend move to those results. For a times limit the count comes from
 * days_given_before(), by arithmetic for daily and weekly rules and by walking months or years for
 * the rest. Test and count work out the same rule separately, so a change to one needs its match
 * in the other.
 */
#include "datebook/repeats.h"

#include "date/gregorian.h"
#include "datebook/reader.h"
#include "settings/shown_date.h"

namespace zorv {

namespace {

// 1 January of the year 1 is day 1 of day_number().
constexpr int32_t day_number_offset = first_clause_jdn - 1;

CivilDate civil(int32_t jdn) { return date_of_day_number(jdn - day_number_offset); }

// 0 = Sunday to 6.
int32_t weekday_of(int32_t jdn) { return (jdn + 1) % 7; }

// The Monday of the week of a day: weeks start on Monday.
int32_t monday_of(int32_t jdn) { return jdn - (weekday_of(jdn) + 6) % 7; }

int32_t jdn_of(int32_t year, int32_t month, int32_t day) {
  return julian_day_number(year, month, day);
}

// Bit 0 is Sunday here, so 0x22 means Monday and Friday; from_monday() uses another order.
bool on_day(uint8_t on, int32_t jdn) { return (on & 1u << weekday_of(jdn)) != 0; }

int32_t count_bits(uint32_t bits) { return __builtin_popcount(bits); }

// The on days of a week, as bits from Monday (bit 0) to Sunday (bit 6).
uint32_t from_monday(uint8_t on) { return ((on >> 1) & 0x3F) | ((on & 1u) << 6); }

int32_t record_jdn(const RecordLine& reminder) {
  return jdn_of(reminder.year, reminder.month, reminder.day);
}

// The step of a dated rule: every's, or F's two weeks.
int32_t step_of(const RecordLine& reminder, const Clauses& clauses) {
  if (reminder.rule.repeat == 'F') return 2;
  // Callers divide by the step or multiply by it to move on, so every must be at least 1.
  return clauses.has(clause_every) ? clauses.every : 1;
}

// The days a weekly dated rule gives in [start, before).
int32_t weekly_before(int32_t start, int32_t before, int32_t weeks, uint8_t on) {
  // Needs before > start, which days_given_before() ensures. From day 100 up to 115 with one week,
  // 14 / 7 + 1 = 3: days 100, 107 and 114.
  if (on == 0) return (before - start - 1) / (7 * weeks) + 1;
  const uint32_t days = from_monday(on);
  const int32_t first_week = monday_of(start);
  const int32_t span = 7 * weeks;
  // Weeks are counted from the Monday of the start's week, as rule_gives() does. Start on a
  // Wednesday, stop before Friday of the next week, on Monday and Friday: two weeks give 4, less
  // the first Monday and the last Friday, leaves 2.
  const int32_t eligible = (before - 1 - first_week) / span + 1;  // weeks starting before `before`
  int32_t count = eligible * count_bits(days);
  // Less the days of the first week before the start, and those of the last
  // week from `before` on.
  const int32_t early = start - first_week;
  count -= count_bits(days & ((1u << early) - 1));
  const int32_t last_week = first_week + span * (eligible - 1);
  const int32_t late_from = before - last_week;
  // With a step of several weeks, before can lie well past the last eligible week. That week then
  // counts whole, and the test also keeps the shift within the width of the word.
  if (late_from <= 6) count -= count_bits(days >> late_from);
  return count;
}

// The days a daily dated rule gives in [start, before).
int32_t daily_before(int32_t start, int32_t before, int32_t step, uint8_t on) {
  const int32_t steps = (before - start - 1) / step + 1;
  if (on == 0) return steps;
  // The weekday of start + k * step repeats every seven steps.
  int32_t in_seven = 0;
  for (int32_t k = 0; k < 7; ++k) in_seven += on_day(on, start + k * step);
  int32_t count = steps / 7 * in_seven;
  // The steps left after the full groups of seven. Every 2 days from a Monday, on Mondays, 10
  // steps: one group gives 1, and k = 7 gives the second.
  for (int32_t k = steps / 7 * 7; k < steps; ++k) count += on_day(on, start + k * step);
  return count;
}

// Calls each(jdn) for the days a rule that is not dated gives in a month,
// in order; each returns false to stop, and so does this.
template <class Each>
bool days_in_month(const ReminderRule& rule, int32_t year, int32_t month, Each&& each) {
  // A month the rule does not name returns true, so the caller's walk goes on to the next one.
  if ((rule.form == RuleForm::nth_weekday || rule.form == RuleForm::weekday) && rule.month != 0 &&
      rule.month != month) {
    return true;
  }
  const int32_t length = month_length(year, month);
  const int32_t first = jdn_of(year, month, 1);
  switch (rule.form) {
    case RuleForm::nth_weekday: {
      int32_t day;
      if (rule.nth > 0) {
        // If the 1st is a Wednesday (3), the second Monday (1) is 1 + 5 + 7 = 13.
        day = 1 + (rule.weekday - weekday_of(first) + 7) % 7 + 7 * (rule.nth - 1);
      } else {
        // Negative nth counts back from the month's end: with a 30th on a Friday, the last Monday
        // is 30 - 4 = 26, and nth -2 gives 19.
        day = length - (weekday_of(first + length - 1) - rule.weekday + 7) % 7 + 7 * (rule.nth + 1);
      }
      // A month without a fifth such weekday is passed over, not ended on.
      return day < 1 || day > length || each(first + day - 1);
    }
    case RuleForm::weekday:
      for (int32_t day = 1 + (rule.weekday - weekday_of(first) + 7) % 7; day <= length; day += 7) {
        if (!each(first + day - 1)) return false;
      }
      return true;
    case RuleForm::day_of_month: {
      const int32_t day = rule.day == -1 ? length : rule.day;
      return day > length || each(first + day - 1);
    }
    default: return true;
  }
}

}  // namespace

bool rule_gives(const RecordLine& reminder, const Clauses& clauses, int32_t jdn) {
  if (jdn < first_clause_jdn) return false;
  const ReminderRule& rule = reminder.rule;
  if (rule.form == RuleForm::dated) {
    const int32_t start = record_jdn(reminder);
    if (jdn < start) return false;
    const int32_t step = step_of(reminder, clauses);
    const bool on = clauses.has(clause_on);
    switch (rule.repeat) {
      case ' ': return jdn == start;
      // The on clause filters the stepped days without shifting them: every 3 days from a Monday,
      // on Mondays, gives the start and next the day 21 days later.
      case 'D': return (jdn - start) % step == 0 && (!on || on_day(clauses.on, jdn));
      case 'W':
      case 'F':
        if (!on) return (jdn - start) % (7 * step) == 0;
        // Compares calendar weeks, not days since the start. Every two weeks from a Friday, on
        // Mondays, refuses the Monday 3 days later and gives the one 10 days later.
        return on_day(clauses.on, jdn) && (monday_of(jdn) - monday_of(start)) / 7 % step == 0;
      case 'M': {
        const CivilDate date = civil(jdn);
        // A day 31 skips shorter months and is not moved to their last day.
        return date.day == reminder.day &&
               ((date.year - reminder.year) * 12 + date.month - reminder.month) % step == 0;
      }
      case 'Y': {
        const CivilDate date = civil(jdn);
        return date.day == reminder.day && date.month == reminder.month &&
               (date.year - reminder.year) % step == 0;
      }
      default: return false;
    }
  }
  // The weekday first: most days are done with at once.
  if ((rule.form == RuleForm::weekday || rule.form == RuleForm::nth_weekday) &&
      weekday_of(jdn) != rule.weekday) {
    return false;
  }
  switch (rule.form) {
    case RuleForm::weekday: return rule.month == 0 || rule.month == civil(jdn).month;
    case RuleForm::nth_weekday: {
      const CivilDate date = civil(jdn);
      if (rule.month != 0 && rule.month != date.month) return false;
      if (rule.nth > 0) return (date.day - 1) / 7 + 1 == rule.nth;
      return (month_length(date.year, date.month) - date.day) / 7 + 1 == -rule.nth;
    }
    case RuleForm::day_of_month: {
      const CivilDate date = civil(jdn);
      return rule.day == -1 ? date.day == month_length(date.year, date.month)
                            : date.day == rule.day;
    }
    case RuleForm::easter: {
      // The Easter of the year of the day the offset leads back to, which
      // must be a Sunday first.
      if (weekday_of(jdn - rule.offset) != 0) return false;
      const CivilDate sunday = civil(jdn - rule.offset);
      if (sunday.year < first_gregorian_easter) return false;
      int32_t month, day;
      easter_sunday(sunday.year, month, day);
      return sunday.month == month && sunday.day == day;
    }
    default: return false;
  }
}

int32_t days_given_before(const RecordLine& reminder, const Clauses& clauses, int32_t jdn,
                          int32_t most) {
  const ReminderRule& rule = reminder.rule;
  const bool dated = rule.form == RuleForm::dated;
  // An undated rule has no date of its own to count from.
  if (!dated && !clauses.has(clause_from)) return 0;
  const int32_t start = dated ? record_jdn(reminder) : clauses.from;
  if (jdn <= start) return 0;
  const auto capped = [most](int32_t n) { return n < most ? n : most; };
  if (dated) {
    const int32_t step = step_of(reminder, clauses);
    const uint8_t on = clauses.has(clause_on) ? clauses.on : 0;
    switch (rule.repeat) {
      case ' ': return capped(1);
      case 'D': return capped(daily_before(start, jdn, step, on));
      case 'W':
      case 'F': return capped(weekly_before(start, jdn, step, on));
      case 'M':
      case 'Y': {
        // Month by month (or year by year) from the start: those without
        // the day are passed over, and not counted.
        int32_t count = 0;
        for (int32_t k = 0; count < most; ++k) {
          int32_t year = reminder.year, month = reminder.month;
          if (rule.repeat == 'M') {
            // Each month is worked out from the start, so a skipped short month does not alter the
            // day sought. November with a step of 3 gives 10 + 3 = 13, February of the next year.
            const int32_t months = month - 1 + k * step;
            year += months / 12;
            month = months % 12 + 1;
          } else {
            year += k * step;
          }
          if (year > max_year || jdn_of(year, month, 1) >= jdn) break;
          if (is_valid_date(year, month, reminder.day) != 0 &&
              jdn_of(year, month, reminder.day) < jdn) {
            ++count;
          }
        }
        return count;
      }
      default: return 0;
    }
  }
  int32_t count = 0;
  // Relies on days arriving in rising order: the first one at or past jdn ends the walk. Days
  // before start can come up because the walk begins with the whole month.
  const auto counted = [&](int32_t day) {
    if (day >= jdn) return false;
    if (day >= start) ++count;
    return count < most;
  };
  const CivilDate first = civil(start);
  if (rule.form == RuleForm::easter) {
    // Begins a year early because a positive offset can carry a day past the new year.
    for (int32_t year = first.year - 1; count < most; ++year) {
      if (year < first_gregorian_easter) continue;
      int32_t month, day;
      easter_sunday(year, month, day);
      const int32_t easter = jdn_of(year, month, day) + rule.offset;
      if (easter >= jdn || !counted(easter)) break;
    }
    return count;
  }
  for (int32_t year = first.year, month = first.month; count < most;) {
    // Months that give no day do not stop the walk, so this bound ends it.
    if (jdn_of(year, month, 1) >= jdn) break;
    if (!days_in_month(rule, year, month, counted)) break;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return count;
}

bool reminder_occurs_on(const RecordLine& reminder, const Clauses& clauses,
                        const ExceptDays& excepts, int32_t jdn) {
  if (clauses.has(clause_from) && jdn < clauses.from) return false;
  if (clauses.has(clause_until) && jdn > clauses.until) return false;
  if (!rule_gives(reminder, clauses, jdn)) return false;
  if (clauses.has(clause_except) && excepts.has(jdn)) return false;
  // Excepted days still use up one of the N times, as the count does not look at excepts. This
  // test comes last because it can walk many months.
  return !clauses.has(clause_times) ||
         days_given_before(reminder, clauses, jdn, clauses.times) < clauses.times;
}

bool reminder_starts_on(const RecordLine& reminder, const Clauses& clauses,
                        const ExceptDays& excepts, int32_t jdn) {
  if (jdn < first_clause_jdn) return false;
  const auto occurs = [&](int32_t day) {
    return reminder_occurs_on(reminder, clauses, excepts, day);
  };
  const int32_t weekday = weekday_of(jdn);
  const bool weekend = weekday == 0 || weekday == 6;
  switch (clauses.weekend) {
    case WeekendMove::none: return occurs(jdn);
    case WeekendMove::skip: return !weekend && occurs(jdn);
    case WeekendMove::before:
      if (weekend) return false;
      // Limits apply to the original day: a Saturday after until is not shown on the Friday.
      // Several days meeting on one Friday make one showing.
      return occurs(jdn) || (weekday == 5 && (occurs(jdn + 1) || occurs(jdn + 2)));
    case WeekendMove::after:
      if (weekend) return false;
      return occurs(jdn) || (weekday == 1 && (occurs(jdn - 1) || occurs(jdn - 2)));
    case WeekendMove::nearest:
      if (weekend) return false;
      return occurs(jdn) || (weekday == 5 && occurs(jdn + 1)) || (weekday == 1 && occurs(jdn - 1));
  }
  return false;
}

}  // namespace zorv
