#!/usr/bin/python3
"""Reminder lines against two independent implementations of repeating
dates: python-dateutil's rrule and easter (Debian's python3-dateutil), and
remind (Debian's remind, its calendar mode). For random rules of every
form, over ten years: the days zorvbook upcoming lists each reminder on are
exactly the days dateutil expands its rule to, and the days remind gives;
ZORV itself, run on every day of two of those years, shows a reminder
exactly on those days; and zorvbook export's calendar, read by
python3-icalendar and expanded by dateutil (RRULE and RDATE), gives each
event on those days too.

usage: reminder_oracles.py ZORV ZORVBOOK
"""
import datetime
import os
import random
import shutil
import subprocess
import sys
import tempfile

from dateutil import easter as dateutil_easter
from dateutil import rrule

WEEKDAYS = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"]
# dateutil's weekdays, in the same order (Sunday first).
RRULE_DAYS = [rrule.SU, rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA]
REMIND_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
REMIND_MONTHS = ["", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                 "Nov", "Dec"]

FIRST = datetime.date(2026, 1, 1)
DAYS = 3652  # ten years
LAST = FIRST + datetime.timedelta(days=DAYS - 1)


def random_rule(rng):
    """A rule of a random form, as columns 2 to 10 write it, and the rule."""
    form = rng.choice(["once", "W", "F", "M", "nth", "nth-every", "weekday", "weekday-every",
                       "day", "last-day", "easter"])
    if form in ("once", "W", "F", "M"):
        # Days late in a month for M, whose months without them are passed over.
        while True:
            year, month = rng.randint(2024, 2030), rng.randint(1, 12)
            day = rng.choice([29, 30, 31]) if form == "M" and rng.random() < 0.5 else \
                rng.randint(1, 28)
            try:
                start = datetime.date(year, month, day)
                break
            except ValueError:
                continue
        letter = " " if form == "once" else form
        return "%02d%02d%04d%s" % (start.month, start.day, start.year, letter), (form, start)
    weekday = rng.randrange(7)
    if form in ("nth", "nth-every"):
        n = rng.choice([1, 2, 3, 4, 5, -1, -2, -3, -4, -5])
        month = rng.randint(1, 12) if form == "nth" else 0
        columns = ("%02d" % month if month else "**") + WEEKDAYS[weekday] + "%+d" % n
        return columns.ljust(9), ("nth", month, weekday, n)
    if form in ("weekday", "weekday-every"):
        month = rng.randint(1, 12) if form == "weekday" else 0
        columns = ("%02d" % month if month else "**") + WEEKDAYS[weekday]
        return columns.ljust(9), ("weekday", month, weekday)
    if form == "day":
        day = rng.choice([1, 15, 28, 29, 30, 31, rng.randint(1, 31)])
        return ("**%02d" % day).ljust(9), ("day", day)
    if form == "last-day":
        return "**-1".ljust(9), ("day", -1)
    offset = rng.choice([0, 1, -2, 39, 49, 60, -46, 365, -365, rng.randint(-365, 365)])
    columns = "E" if offset == 0 else "E%+d" % offset
    return columns.ljust(9), ("easter", offset)


def dateutil_days(rule):
    """The days of the ten years a rule falls on, by dateutil."""
    start = datetime.datetime.combine(FIRST, datetime.time())
    until = datetime.datetime.combine(LAST, datetime.time())
    kind = rule[0]
    if kind in ("once", "W", "F", "M"):
        first = datetime.datetime.combine(rule[1], datetime.time())
        if kind == "once":
            return {rule[1]} if FIRST <= rule[1] <= LAST else set()
        frequency = rrule.MONTHLY if kind == "M" else rrule.WEEKLY
        interval = 2 if kind == "F" else 1
        days = rrule.rrule(frequency, dtstart=first, interval=interval, until=until)
        return {d.date() for d in days if d.date() >= FIRST}
    if kind == "nth":
        _, month, weekday, n = rule
        extra = {"bymonth": month} if month else {}
        days = rrule.rrule(rrule.MONTHLY, dtstart=start, until=until,
                           byweekday=RRULE_DAYS[weekday](n), **extra)
        return {d.date() for d in days}
    if kind == "weekday":
        _, month, weekday = rule
        extra = {"bymonth": month} if month else {}
        days = rrule.rrule(rrule.WEEKLY, dtstart=start, until=until,
                           byweekday=RRULE_DAYS[weekday], **extra)
        return {d.date() for d in days}
    if kind == "day":
        days = rrule.rrule(rrule.MONTHLY, dtstart=start, until=until, bymonthday=rule[1])
        return {d.date() for d in days}
    offset = rule[1]
    found = set()
    for year in range(FIRST.year - 1, LAST.year + 2):
        day = dateutil_easter.easter(year) + datetime.timedelta(days=offset)
        if FIRST <= day <= LAST:
            found.add(day)
    return found


def remind_line(rule, tag):
    """The rule as a REM line of remind (several for Easter, one a year)."""
    kind = rule[0]
    if kind in ("once", "W", "F", "M"):
        d = rule[1]
        date = "%d %s %d" % (d.day, REMIND_MONTHS[d.month], d.year)
        if kind == "once":
            return ["REM %s MSG %s" % (date, tag)]
        if kind == "M":
            # remind's own "REM 29" passes over every February, leap ones
            # too: the day is asked for of every day instead.
            return ["REM FROM %s SATISFY [day(trigdate()) == %d] MSG %s" % (date, d.day, tag)]
        return ["REM %s *%d MSG %s" % (date, 7 if kind == "W" else 14, tag)]
    if kind == "nth":
        _, month, weekday, n = rule
        if n > 0:
            test = "(day(trigdate())-1)/7 == %d" % (n - 1)
        else:
            test = ("(daysinmon(monnum(trigdate()), year(trigdate())) - day(trigdate()))/7 == %d"
                    % (-n - 1))
        if month:
            test = "monnum(trigdate()) == %d && %s" % (month, test)
        return ["REM %s SATISFY [%s] MSG %s" % (REMIND_DAYS[weekday], test, tag)]
    if kind == "weekday":
        _, month, weekday = rule
        return ["REM %s%s MSG %s" % (REMIND_DAYS[weekday],
                                     " " + REMIND_MONTHS[month] if month else "", tag)]
    if kind == "day":
        if rule[1] == -1:
            return ["REM 1 --1 MSG %s" % tag]
        return ["REM SATISFY [day(trigdate()) == %d] MSG %s" % (rule[1], tag)]
    return ["REM [easterdate(%d)%+d] MSG %s" % (year, rule[1], tag)
            for year in range(FIRST.year - 1, LAST.year + 2)]


def remind_days(lines, work):
    """Tag to the set of days remind gives each, over the ten years."""
    path = os.path.join(work, "oracle.rem")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    months = (LAST.year - FIRST.year) * 12 + LAST.month - FIRST.month + 1
    shown = subprocess.run(["remind", "-s%d" % months, path, FIRST.isoformat()],
                           capture_output=True, text=True, check=True).stdout
    days = {}
    for line in shown.splitlines():
        date, _, _, _, _, tag = line.split(" ", 5)
        day = datetime.date(*map(int, date.split("/")))
        if FIRST <= day <= LAST:
            days.setdefault(tag, set()).add(day)
    return days


def calendar_days(calendar):
    """Summary to the days of the ten years each event falls on, by
    python3-icalendar and dateutil's rrulestr."""
    import icalendar
    days = {}
    for event in icalendar.Calendar.from_ical(calendar).walk("VEVENT"):
        start = event.decoded("DTSTART")
        text = str(event.get("SUMMARY"))
        dates = {start}
        if event.get("RRULE") is not None:
            rule = event.get("RRULE").to_ical().decode()
            expanded = rrule.rrulestr(rule, dtstart=datetime.datetime.combine(start,
                                                                             datetime.time()))
            dates = {d.date() for d in expanded.between(
                datetime.datetime.combine(FIRST, datetime.time()),
                datetime.datetime.combine(LAST, datetime.time()), inc=True)} | dates
        rdates = event.get("RDATE")
        if rdates is not None:
            for rdate in rdates if isinstance(rdates, list) else [rdates]:
                dates |= {d.dt for d in rdate.dts}
        days[text] = {d for d in dates if FIRST <= d <= LAST}
    return days


def main():
    zorv, zorvbook = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    failures = []
    try:
        rng = random.Random(26101997)
        rules = []
        lines = []
        for i in range(120):
            columns, rule = random_rule(rng)
            tag = "r%d" % i
            rules.append((columns, rule, tag))
            lines.append("R%s%s" % (columns, tag))
        library = os.path.join(work, "library")
        os.mkdir(library)
        with open(os.path.join(library, "rules.own"), "w") as out:
            out.write("\n".join(lines) + "\n")

        # zorvbook upcoming over the ten years.
        listed = subprocess.run([zorvbook, "upcoming", "--from", FIRST.isoformat(),
                                 "--days", str(DAYS), "--format", "tsv", library],
                                capture_output=True, text=True, check=True).stdout
        by_tag = {}
        for line in listed.splitlines():
            date, kind, _, text = line.split("\t", 3)
            if kind != "reminder":
                failures.append("not a reminder: " + line)
                continue
            by_tag.setdefault(text, set()).add(datetime.date.fromisoformat(date))

        remind_lines = []
        for columns, rule, tag in rules:
            remind_lines += remind_line(rule, tag)
        have_remind = shutil.which("remind") is not None
        reminded = remind_days(remind_lines, work) if have_remind else {}

        expected = {}
        for columns, rule, tag in rules:
            oracle = dateutil_days(rule)
            expected[tag] = oracle
            ours = by_tag.get(tag, set())
            if ours != oracle:
                failures.append("R%s: upcoming and dateutil differ on %s" %
                                (columns, sorted(ours ^ oracle)[:5]))
            if have_remind and reminded.get(tag, set()) != oracle:
                failures.append("R%s: remind and dateutil differ on %s" %
                                (columns, sorted(reminded.get(tag, set()) ^ oracle)[:5]))

        # The export, read by python3-icalendar and expanded by dateutil.
        exported = subprocess.run([zorvbook, "export", library], capture_output=True,
                                  check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="1767225600")
                                  ).stdout
        in_calendar = calendar_days(exported)
        for tag, days in in_calendar.items():
            if days != expected.get(tag):
                failures.append("%s: the export gives %s" %
                                (tag, sorted(days ^ expected.get(tag, set()))[:5]))
        for tag in expected:
            if expected[tag] and tag not in in_calendar:
                failures.append("%s: not in the export" % tag)

        # ZORV itself, day by day, for two of the years.
        day = datetime.date(2027, 1, 1)
        while day <= datetime.date(2028, 12, 31):
            shown = subprocess.run(
                [zorv, "-F%02d%02d%04d" % (day.day, day.month, day.year), "-libdir=" + library,
                 "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"],
                capture_output=True, text=True, check=True).stdout
            texts = set()
            if "\nReminders...\n" in shown:
                block = shown.split("\nReminders...\n", 1)[1].split("\n\n", 1)[0]
                texts = set(block.splitlines())
            oracle = {tag for tag, days in expected.items() if day in days}
            if texts != oracle:
                failures.append("%s: ZORV shows %s, dateutil %s" %
                                (day, sorted(texts - oracle), sorted(oracle - texts)))
            day += datetime.timedelta(days=1)
    finally:
        shutil.rmtree(work)
    if failures:
        for failure in failures[:40]:
            print(failure)
        print("%d disagreements" % len(failures))
        return 1
    print("120 reminders of every form agree with dateutil%s over ten years, and ZORV with them "
          "every day of two" % (" and remind" if shutil.which("remind") else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
