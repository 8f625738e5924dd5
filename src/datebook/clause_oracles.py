#!/usr/bin/python3
"""Reminders with clauses against independent expansions of the same dates:
python-dateutil's rruleset (rrule with INTERVAL, COUNT, UNTIL, BYDAY lists
and exdate, Debian's python3-dateutil) for every rule, and remind (Debian's
remind, its calendar mode) for the steps, ends, weekend moves and times it
can say. For random rules of every form with random clauses: zorvbook
upcoming lists each reminder on exactly the days the oracle gives, with its
time and the day of its span; and ZORV itself, run on days of those years,
shows exactly those entries in its order (untimed first, then by time).

and the export read by python3-icalendar and dateutil, and by ical.js (the
npm registry's, where ICAL_JS names its ical.es5.cjs and node is there).

usage: clause_oracles.py ZORV ZORVBOOK [ICAL_JS]
"""
import datetime
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

from dateutil import rrule

HERE = os.path.dirname(os.path.abspath(__file__))
ICAL_JS = None
DAY = datetime.timedelta(days=1)
FIRST = datetime.date(2026, 1, 1)
LAST = datetime.date(2029, 12, 31)
DAYS = (LAST - FIRST).days + 1
WEEKDAYS = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"]
SHORT = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
# dateutil's weekdays, Sunday first as the rules count them.
RRULE_DAYS = [rrule.SU, rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA]
REMIND_MONTHS = ["", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                 "Nov", "Dec"]


def sunday_first(day):
    """0 = Sunday to 6, as the rules count weekdays."""
    return (day.weekday() + 1) % 7


def at_midnight(day):
    return datetime.datetime.combine(day, datetime.time())


class Rule:
    """A random reminder: its columns, its clauses, and how dateutil
    expands it."""

    def __init__(self, rng, tag):
        self.tag = tag
        self.clauses = []
        self.start = None      # a dated rule's date
        self.letter = None
        self.every = 1
        self.on = None         # weekdays, Sunday = 0
        self.from_day = None
        self.until = None
        self.times = None
        self.excepts = []
        self.span = 1
        self.time = None       # (start, end or None) in minutes
        self.weekend = None
        if rng.random() < 0.6:
            self.dated(rng)
        else:
            self.undated(rng)
        self.ends(rng)
        self.shape(rng)

    def dated(self, rng):
        while True:
            try:
                self.start = datetime.date(rng.randint(2025, 2028), rng.randint(1, 12),
                                           rng.choice([29, 31, rng.randint(1, 28)]))
                break
            except ValueError:
                continue
        self.letter = rng.choice([" ", "D", "W", "F", "M", "Y"])
        self.columns = "%02d%02d%04d%s" % (self.start.month, self.start.day, self.start.year,
                                           self.letter)
        if self.letter in "DWMY" and rng.random() < 0.6:
            self.every = rng.randint(2, {"D": 12, "W": 4, "M": 4, "Y": 3}[self.letter])
            unit = {"D": "days", "W": "weeks", "M": "months", "Y": "years"}[self.letter]
            self.clauses.append("every %d %s" % (self.every, unit))
        if self.letter in "DWF" and rng.random() < 0.5:
            own = sunday_first(self.start)
            if 1 <= own <= 5 and rng.random() < 0.3:
                self.on = {1, 2, 3, 4, 5}
                self.clauses.append("on weekdays")
            else:
                self.on = {own} | set(rng.sample(range(7), rng.randint(1, 3)))
                self.clauses.append("on " + ", ".join(SHORT[w] for w in sorted(self.on)))

    def undated(self, rng):
        form = rng.choice(["nth", "weekday", "day", "easter"])
        weekday = rng.randrange(7)
        if form == "nth":
            n = rng.choice([1, 2, 3, 4, 5, -1, -2])
            month = rng.choice([0, rng.randint(1, 12)])
            self.columns = (("%02d" % month if month else "**") + WEEKDAYS[weekday] +
                            "%+d" % n).ljust(9)
            extra = {"bymonth": month} if month else {}
            self.expand = lambda start, **kw: rrule.rrule(
                rrule.MONTHLY, dtstart=start, byweekday=RRULE_DAYS[weekday](n), **extra, **kw)
        elif form == "weekday":
            month = rng.choice([0, 0, rng.randint(1, 12)])
            self.columns = (("%02d" % month if month else "**") + WEEKDAYS[weekday]).ljust(9)
            extra = {"bymonth": month} if month else {}
            self.expand = lambda start, **kw: rrule.rrule(
                rrule.WEEKLY, dtstart=start, byweekday=RRULE_DAYS[weekday], **extra, **kw)
        elif form == "day":
            day = rng.choice([1, 15, 29, 31, -1])
            self.columns = ("**%02d" % day if day > 0 else "**-1").ljust(9)
            self.expand = lambda start, **kw: rrule.rrule(rrule.MONTHLY, dtstart=start,
                                                          bymonthday=day, **kw)
        else:
            offset = rng.choice([0, 1, -2, 39, 49, -46, rng.randint(-60, 60)])
            self.columns = ("E" if offset == 0 else "E%+d" % offset).ljust(9)
            self.expand = lambda start, **kw: rrule.rrule(rrule.YEARLY, dtstart=start,
                                                          byeaster=offset, **kw)
        if rng.random() < 0.6:
            self.from_day = FIRST + DAY * rng.randint(-200, 900)
            self.clauses.append("from %s" % self.from_day.isoformat())

    def ends(self, rng):
        has_start = self.start is not None or self.from_day is not None
        pick = rng.random()
        if pick < 0.3:
            base = self.start or self.from_day or FIRST
            self.until = base + DAY * rng.randint(0, 1200)
            self.clauses.append("until %s" % self.until.isoformat())
        elif pick < 0.55 and has_start and self.letter != " ":
            self.times = rng.randint(1, 40)
            self.clauses.append("%d times" % self.times)

    def shape(self, rng):
        if rng.random() < 0.4:
            days = sorted(self.base_days(with_excepts=False))
            if days:
                self.excepts = sorted(set(rng.sample(days, min(len(days), rng.randint(1, 3)))))
                self.clauses.append("except " + ", ".join(d.isoformat() for d in self.excepts))
        if rng.random() < 0.25:
            self.span = rng.randint(2, 6)
            self.clauses.append("for %d days" % self.span)
        elif rng.random() < 0.4:
            start = rng.randrange(0, 24 * 60, 5)
            end = rng.choice([None, start + rng.randrange(5, 240, 5)])
            if end is not None and end >= 24 * 60:
                end = None
            self.time = (start, end)
            self.clauses.append("at " + clock(start) + ("-" + clock(end) if end else ""))
        if rng.random() < 0.4:
            self.weekend = rng.choice(["before", "after", "nearest", "skip"])
            self.clauses.append("weekend: " + self.weekend)
        rng.shuffle(self.clauses)

    def rule_set(self):
        """dateutil's rruleset of the days the rule gives, before moves."""
        window = {"until": at_midnight(self.until)} if self.until else {}
        if self.times:
            window = {"count": self.times}
        elif not window:
            window = {"until": at_midnight(LAST + DAY * 400)}
        days = rrule.rruleset()
        if self.start is not None:
            start = at_midnight(self.start)
            on = {"byweekday": [RRULE_DAYS[w] for w in sorted(self.on)]} if self.on else {}
            if self.letter == " ":
                days.rdate(start)
            elif self.letter == "D":
                days.rrule(rrule.rrule(rrule.DAILY, dtstart=start, interval=self.every, **on,
                                       **window))
            elif self.letter in "WF":
                days.rrule(rrule.rrule(rrule.WEEKLY, dtstart=start, wkst=rrule.MO,
                                       interval=2 if self.letter == "F" else self.every, **on,
                                       **window))
            elif self.letter == "M":
                days.rrule(rrule.rrule(rrule.MONTHLY, dtstart=start, interval=self.every,
                                       **window))
            else:
                days.rrule(rrule.rrule(rrule.YEARLY, dtstart=start, interval=self.every,
                                       **window))
        else:
            start = at_midnight(self.from_day or FIRST - DAY * 400)
            days.rrule(self.expand(start, **window))
        for day in self.excepts:
            days.exdate(at_midnight(day))
        return days

    def base_days(self, with_excepts=True):
        excepts = self.excepts
        if not with_excepts:
            self.excepts = []
        days = {d.date() for d in self.rule_set().between(
            at_midnight(FIRST - DAY * 10), at_midnight(LAST + DAY * 10), inc=True)}
        self.excepts = excepts
        return days

    def starts(self):
        """The days a showing starts on, after the weekend move."""
        starts = set()
        for day in self.base_days():
            weekday = sunday_first(day)
            if weekday in (0, 6) and self.weekend:
                if self.weekend == "skip":
                    continue
                if self.weekend == "before" or (self.weekend == "nearest" and weekday == 6):
                    day -= DAY * (1 if weekday == 6 else 2)
                else:
                    day += DAY * (1 if weekday == 0 else 2)
            starts.add(day)
        return starts

    def text(self, span_day):
        shown = self.tag
        if self.time:
            start, end = self.time
            shown = clock(start) + ("-" + clock(end) if end else "") + " " + shown
        if self.span > 1:
            shown += " (day %d of %d)" % (span_day, self.span)
        return shown

    def lines(self):
        return ["R%s%s" % (self.columns, self.tag)] + ["+ " + c for c in self.clauses]


def clock(minutes):
    return "%02d:%02d" % (minutes // 60, minutes % 60)


def expected_days(rules):
    """Day to the entries ZORV shows on it, in its order."""
    days = {}
    for index, rule in enumerate(rules):
        for start in sorted(rule.starts()):
            for k in range(rule.span):
                day = start + DAY * k
                if FIRST <= day <= LAST:
                    days.setdefault(day, []).append((index, start, rule.time, rule.text(k + 1)))
    ordered = {}
    for day, entries in days.items():
        untimed = [e for e in entries if e[2] is None]
        timed = sorted((e for e in entries if e[2] is not None), key=lambda e: e[2][0])
        ordered[day] = [e[3] for e in untimed + timed]
    return ordered


def remind_lines(rule):
    """The rule as remind writes it, or None where remind has no such
    form: a dated rule with a step, an end, a weekend move and a time."""
    if rule.start is None or rule.on or rule.span > 1 or rule.times or rule.excepts:
        return None
    if rule.letter not in " DW" or rule.weekend == "nearest":
        return None
    d = rule.start
    line = "REM %d %s %d" % (d.day, REMIND_MONTHS[d.month], d.year)
    if rule.letter != " ":
        line += " *%d" % (rule.every * (7 if rule.letter == "W" else 1))
    if rule.until:
        line += " UNTIL %d %s %d" % (rule.until.day, REMIND_MONTHS[rule.until.month],
                                     rule.until.year)
    if rule.weekend:
        line += " OMIT SAT SUN " + rule.weekend.upper()
    if rule.time:
        line += " AT %s" % clock(rule.time[0])
        if rule.time[1]:
            line += " DURATION %s" % clock(rule.time[1] - rule.time[0])
    return line + " MSG %s" % rule.tag


def remind_days(lines, work):
    """Tag to its (day, minute) pairs, by remind over the years."""
    path = os.path.join(work, "oracle.rem")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    months = (LAST.year - FIRST.year) * 12 + LAST.month - FIRST.month + 1
    shown = subprocess.run(["remind", "-s%d" % months, path, FIRST.isoformat()],
                           capture_output=True, text=True, check=True).stdout
    days = {}
    for line in shown.splitlines():
        date, _, _, _, minute, body = line.split(" ", 5)
        day = datetime.date(*map(int, date.split("/")))
        tag = body.split()[-1]
        if FIRST <= day <= LAST:
            days.setdefault(tag, set()).add((day, None if minute == "*" else int(minute)))
    return days


def calendar_events(calendar):
    """Summary to (start days in the years, span in days, time) of each
    event, by python3-icalendar and dateutil's rrulestr and rruleset."""
    import icalendar
    events = {}
    for event in icalendar.Calendar.from_ical(calendar).walk("VEVENT"):
        start = event.decoded("DTSTART")
        timed = isinstance(start, datetime.datetime)
        first = start if timed else at_midnight(start)
        span = 1
        if not timed and event.get("DTEND") is not None:
            span = (event.decoded("DTEND") - start).days
        time = None
        if timed:
            end = event.decoded("DTEND") if event.get("DTEND") is not None else None
            time = (start.hour * 60 + start.minute,
                    end.hour * 60 + end.minute if end is not None else None)
        days = rrule.rruleset()
        if event.get("RRULE") is not None:
            days.rrule(rrule.rrulestr(event.get("RRULE").to_ical().decode(), dtstart=first))
        listed = []
        for name in ("RDATE", "EXDATE"):
            values = event.get(name)
            if values is None:
                continue
            for value in values if isinstance(values, list) else [values]:
                for d in value.dts:
                    day = d.dt if isinstance(d.dt, datetime.datetime) else at_midnight(d.dt)
                    (days.rdate if name == "RDATE" else days.exdate)(day)
                    listed.append(name)
        if event.get("RRULE") is None and "RDATE" not in listed:
            days.rdate(first)
        found = {d.date() for d in days.between(at_midnight(FIRST),
                                                 datetime.datetime.combine(LAST, datetime.time.max),
                                                 inc=True)}
        events[str(event.get("SUMMARY"))] = (found, span, time)
    return events


def main():
    global ICAL_JS
    zorv, zorvbook = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3 and os.path.exists(sys.argv[3]) and shutil.which("node"):
        ICAL_JS = os.path.abspath(sys.argv[3])
    failures = []
    for seed in (20270102, 1, 2, 3, 11):
        compare(zorv, zorvbook, random.Random(seed), failures)
    if failures:
        for failure in failures[:40]:
            print(failure)
        print("%d disagreements" % len(failures))
        return 1
    print("5 x 160 reminders with clauses agree with dateutil%s over four years, their export "
          "with dateutil%s, and ZORV with them" % (
              " and remind" if shutil.which("remind") else "",
              " and ical.js" if ICAL_JS else " (ical.js not there: not checked)"))
    return 0


def compare(zorv, zorvbook, rng, failures):
    work = tempfile.mkdtemp()
    try:
        rules = [Rule(rng, "c%d" % i) for i in range(160)]
        library = os.path.join(work, "library")
        os.mkdir(library)
        with open(os.path.join(library, "rules.own"), "w") as out:
            for rule in rules:
                out.write("\n".join(rule.lines()) + "\n")
        expected = expected_days(rules)

        listed = subprocess.run([zorvbook, "upcoming", "--from", FIRST.isoformat(),
                                 "--days", str(DAYS), "--format", "tsv", library],
                                capture_output=True, text=True, check=True).stdout
        ours = {}
        for line in listed.splitlines():
            date, kind, _, text = line.split("\t", 3)
            ours.setdefault(datetime.date.fromisoformat(date), []).append(text)
        for day in sorted(set(ours) | set(expected)):
            if ours.get(day, []) != expected.get(day, []):
                failures.append("%s: upcoming lists %s, the oracle %s" %
                                (day, ours.get(day, []), expected.get(day, [])))

        # remind, for the rules it can say.
        if shutil.which("remind"):
            said = [(rule, remind_lines(rule)) for rule in rules]
            said = [(rule, line) for rule, line in said if line]
            reminded = remind_days([line for _, line in said], work)
            for rule, line in said:
                # remind ends a series at UNTIL after its move: a day moved
                # past the last one is not shown (here it is, as
                # iCalendar's RDATEs would give it).
                oracle = {(day, rule.time[0] if rule.time else None)
                          for day in rule.starts()
                          if FIRST <= day <= LAST and (not rule.until or day <= rule.until)}
                if reminded.get(rule.tag, set()) != oracle:
                    failures.append("%s: remind and dateutil differ on %s" %
                                    (line, sorted(reminded.get(rule.tag, set()) ^ oracle)[:4]))

        # zorvbook export, read by python3-icalendar and expanded by
        # dateutil: each reminder's days, span and time.
        exported = subprocess.run([zorvbook, "export", library], capture_output=True, check=True,
                                  env=dict(os.environ, SOURCE_DATE_EPOCH="1767225600")).stdout
        in_calendar = calendar_events(exported)
        for rule in rules:
            days = {d for d in rule.starts() if FIRST <= d <= LAST}
            oracle = (days, rule.span, rule.time) if days else None
            got = in_calendar.get(rule.tag)
            if got is not None and not got[0]:
                got = None
            if got != oracle:
                failures.append("%s: the export gives %s, the oracle %s" % (
                    " / ".join(rule.lines()),
                    None if got is None else (sorted(got[0] ^ days)[:4], got[1:]),
                    None if oracle is None else oracle[1:]))

        # The same export read by ical.js, as calendar web clients read it.
        if ICAL_JS:
            path = os.path.join(work, "export.ics")
            with open(path, "wb") as out:
                out.write(exported)
            listed = subprocess.run(
                ["node", os.path.join(HERE, "..", "exchange", "icaljs_days.cjs"), ICAL_JS, path,
                 FIRST.isoformat(), LAST.isoformat()],
                capture_output=True, text=True, check=True, timeout=120).stdout
            by_ical_js = {}
            for line in listed.splitlines():
                event = json.loads(line)
                days = {datetime.date.fromisoformat(d) for d in event["days"]}
                time = None if event["time"] is None else (event["time"], event["end"])
                by_ical_js[event["summary"]] = (days, event["span"], time) if days else None
            for rule in rules:
                days = {d for d in rule.starts() if FIRST <= d <= LAST}
                oracle = (days, rule.span, rule.time) if days else None
                got = by_ical_js.get(rule.tag)
                if got != oracle:
                    failures.append("%s: ical.js gives %s, the oracle %s" % (
                        " / ".join(rule.lines()),
                        None if got is None else (sorted(got[0] ^ days)[:4], got[1:]),
                        None if oracle is None else oracle[1:]))

        # ZORV itself, on a day in every eleven and on the days around each
        # weekend move and span.
        days = {FIRST + DAY * k for k in range(0, DAYS, 11)}
        days |= {d for d in expected if d.year == 2027 and (d.weekday() in (0, 4))}
        for day in sorted(days):
            shown = subprocess.run(
                [zorv, "-F%02d%02d%04d" % (day.day, day.month, day.year), "-libdir=" + library,
                 "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"],
                capture_output=True, text=True, check=True).stdout
            texts = []
            if "\nReminders...\n" in shown:
                texts = shown.split("\nReminders...\n", 1)[1].split("\n\n", 1)[0].splitlines()
            if texts != expected.get(day, []):
                failures.append("%s: ZORV shows %s, the oracle %s" %
                                (day, texts, expected.get(day, [])))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
