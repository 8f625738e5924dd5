#!/ usr / bin / python3
"""Advance warnings against remind (Debian's remind), which has announced
reminders ahead of their day with "+N" for decades. Random libraries of
birthdays, events and reminders, warned by their own clause or by their
file's directive: on every day of two years, ZORV's "Coming up..." lists
exactly the entries remind announces ahead on that day ("in N days' time",
"tomorrow"), each for the day remind gives, with the weekday, month, day,
age and year that python's datetime gives, in date order, then birthdays,
events and reminders. And zorvbook upcoming --warned lists on each day
exactly the lines ZORV lists there.

zorvbook export writes each warned record with an alarm shown the days of
its warning before it, as python3-icalendar and ical.js (where .ci/run
installed it from the npm registry) read it, and no other.

usage: warning_oracles.py ZORV ZORVBOOK [ICAL_JS]
"""
import datetime
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

REMIND_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
ZORV_DAYS = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"]
MONTHS = ["", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
MONTH_NAMES = ["", "January", "February", "March", "April", "May", "June", "July", "August",
               "September", "October", "November", "December"]
WEEKDAY_NAMES = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
KIND_ORDER = {"B": 0, "S": 1, "R": 2}

FIRST = datetime.date(2027, 1, 1)
DAYS = 731  # 2027 and the leap year 2028


def suffix(n):
    if 10 <= n % 100 <= 19:
        return "th"
    return {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th")


def random_entry(rng, ident):
    """(kind, datebook line, clauses, remind's REM without its delta, year, hidden)."""
    kind = rng.choice("BSRRR")
    text = "W%d" % ident
    if kind in "BS":
#Not 29 February, which remind has no rule for (a unit test has it).
        month, day = rng.randint(1, 12), rng.randint(1, 28)
        year = rng.choice([0, rng.randint(1900, 2026)])
        hidden = kind == "B" and year != 0 and rng.random() < 0.2
        year_field = ("%4d" % year) if year else "    "
        line = "%s%02d%02d%s%s%s" % (kind, month, day, year_field, "C" if hidden else " ", text)
        return kind, line, [], "REM %d %s" % (day, MONTHS[month]), year, hidden, None
    form = rng.choice(["weekday", "day", "weekly", "nth", "timed"])
    if form == "weekday":
        w = rng.randrange(7)
        return (kind, "R**%s    %s" % (ZORV_DAYS[w], text), [], "REM %s" % REMIND_DAYS[w], 0,
                False, None)
    if form == "day":
        d = rng.randint(1, 28)
        return kind, "R**%02d     %s" % (d, text), [], "REM %d" % d, 0, False, None
    if form == "nth":
        w, month, n = rng.randrange(7), rng.randint(1, 12), rng.randint(1, 4)
        return (kind, "R%02d%s+%d  %s" % (month, ZORV_DAYS[w], n, text), [],
                "REM %s %d %s" % (REMIND_DAYS[w], 1 + 7 * (n - 1), MONTHS[month]), 0, False,
                None)
    start = FIRST + datetime.timedelta(days=rng.randint(-60, 500))
    step = rng.choice([1, 2, 3])
    line = "R%02d%02d%04dW%s" % (start.month, start.day, start.year, text)
    clauses = []
    until = None
    if step > 1:
        clauses.append("every %d weeks" % step)
    rem = "REM %d %s %d *%d" % (start.day, MONTHS[start.month], start.year, 7 * step)
    if rng.random() < 0.5:
        until = start + datetime.timedelta(days=rng.randint(30, 400))
        clauses.append("until %s" % until.isoformat())
        rem += " UNTIL %d %s %d" % (until.day, MONTHS[until.month], until.year)
    if form == "timed":
#AT last : remind reads a "+N" after it as minutes.
        clauses.append("at 18:30")
        rem += " {delta} AT 18:30"
    return kind, line, clauses, rem, 0, False, until


def make_library(rng, directory):
    """Writes one datebook; returns {id: entry facts} and remind's file."""
    entries = {}
    lines, rems = [], []
    ident = 0
#A stretch without a directive, one under a warning, one after it ends.
    for directive in (None, rng.randint(1, 40), 0):
        if directive is not None:
            lines.append("%% warn %d days" % directive)
        for _ in range(rng.randint(6, 14)):
            ident += 1
            kind, line, clauses, rem, year, hidden, until = random_entry(rng, ident)
            own = rng.randint(1, 60) if rng.random() < 0.4 else None
            if own is not None:
                clauses = clauses + ["warn %d days" % own]
            warn = own if own is not None else (directive or 0)
            lines.append(line)
            if clauses:
                lines.append("+ " + "; ".join(clauses))
            delta = "+%d" % warn if warn else ""
            if "{delta}" not in rem:
                rem += " {delta}"
            rems.append("%s MSG W%d: %%b." % (rem.replace("{delta}", delta), ident))
            entries[ident] = {"kind": kind, "year": year, "hidden": hidden,
                              "timed": "at 18:30" in clauses, "until": until, "warn": warn}
    with open(os.path.join(directory, "book.own"), "w") as out:
        out.write("\n".join(lines) + "\n")
    rem_path = os.path.join(directory, "book.rem")
    with open(rem_path, "w") as out:
        out.write("\n".join(rems) + "\n")
    return entries, rem_path


def remind_ahead(rem_path, day, entries):
    """{(id, days ahead)} that remind announces ahead on the day. remind
    announces the next day of a series after its UNTIL, on which it never
    falls: such a day is left out."""
    out = subprocess.run(["remind", "-q", rem_path, day.isoformat()], capture_output=True,
                         text=True, check=True).stdout
    found = set()
    for match in re.finditer(r"^W(\d+): (in (\d+) days' time|tomorrow|today)\.$", out, re.M):
        if match.group(2) == "today":
            continue
        ahead = 1 if match.group(2) == "tomorrow" else int(match.group(3))
        until = entries[int(match.group(1))]["until"]
        if until is not None and day + datetime.timedelta(days=ahead) > until:
            continue
        found.add((int(match.group(1)), ahead))
    return found


LINE = re.compile(r"^(?:Tomorrow|In (\d+) days), (\w+), (\w+) (\d+)(st|nd|rd|th): "
                  r"(?:18:30 )?W(\d+)(?: \((\d+)\))?$")


def zorv_ahead(zorv, zorvbook, directory, day, entries, problems):
    out = subprocess.run([zorv, "-F" + day.strftime("%d%m%Y"), "-libdir=" + directory],
                         capture_output=True, text=True, check=True).stdout
    warned = subprocess.run([zorvbook, "upcoming", "--warned", "--from", day.isoformat(),
                             directory], capture_output=True, text=True, check=True).stdout
    found = set()
    if "\nComing up...\n" not in out:
        if not warned.startswith("Nothing is coming up on "):
            problems.append("%s: upcoming --warned lists what ZORV does not: %r" % (day, warned))
        return found
    section = out.split("\nComing up...\n", 1)[1].split("\n\n", 1)[0]
    if warned != section + "\n":
        problems.append("%s: upcoming --warned lists %r, ZORV %r" % (day, warned, section))
    order = []
    for text in section.splitlines():
        match = LINE.match(text)
        if match is None:
            problems.append("%s: a line that does not read: %r" % (day, text))
            continue
        ahead = int(match.group(1)) if match.group(1) else 1
        ident = int(match.group(6))
        found.add((ident, ahead))
        when = day + datetime.timedelta(days=ahead)
        entry = entries[ident]
        expected_day = "%s, %s %d%s" % (WEEKDAY_NAMES[when.weekday()], MONTH_NAMES[when.month],
                                       when.day, suffix(when.day))
        got_day = "%s, %s %s%s" % (match.group(2), match.group(3), match.group(4), match.group(5))
        if got_day != expected_day:
            problems.append("%s: W%d is for %s, not %s" % (day, ident, expected_day, got_day))
        if entry["kind"] == "B" and entry["year"] and not entry["hidden"]:
            expected = str(when.year - entry["year"])
        elif entry["kind"] == "S" and entry["year"]:
            expected = str(entry["year"])
        else:
            expected = None
        if match.group(7) != expected:
            problems.append("%s: W%d shows %r in brackets, not %r" % (day, ident, match.group(7),
                                                                      expected))
        if ("18:30 " in text) != entry["timed"]:
            problems.append("%s: W%d's time: %r" % (day, ident, text))
        order.append((ahead, KIND_ORDER[entry["kind"]]))
    if order != sorted(order):
        problems.append("%s: not in date order, then by kind: %s" % (day, section))
    return found


def main():
    global ICAL_JS
    zorv, zorvbook = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3 and os.path.exists(sys.argv[3]) and shutil.which("node"):
        ICAL_JS = os.path.abspath(sys.argv[3])
    else:
        print("ical.js is not installed: the alarms are read by python3-icalendar alone")
    rng = random.Random(20270102)
    problems = []
    compared = 0
    for _ in range(LIBRARIES):
        compared += compare_library(zorv, zorvbook, rng, problems)
    for problem in problems[:40]:
        print(problem)
    if problems:
        print("%d problems" % len(problems))
        return 1
    if compared < 500 * LIBRARIES:
        print("only %d announcements compared: the libraries warn too little" % compared)
        return 1
    print("%d announcements in %d libraries over %d days agree with remind" %
          (compared, LIBRARIES, DAYS))
    return 0


LIBRARIES = 4


def check_alarms(zorvbook, directory, entries, problems):
    """The export's alarms, read by python3-icalendar and ical.js."""
    calendar = subprocess.run([zorvbook, "export", directory], capture_output=True,
                              check=True).stdout
    path = os.path.join(directory, "export.ics.out")
    with open(path, "wb") as out:
        out.write(calendar)
    import icalendar
    readers = {}
    found = {}
    for event in icalendar.Calendar.from_ical(calendar).walk("VEVENT"):
        alarms = [alarm.get("TRIGGER").dt for alarm in event.walk("VALARM")]
        found[str(event.get("SUMMARY"))] = sorted(-a.total_seconds() for a in alarms)
    readers["python3-icalendar"] = found
    if ICAL_JS is not None:
        lines = subprocess.run(["node", os.path.join(HERE, "..", "exchange", "icaljs_days.cjs"),
                                ICAL_JS, path, "2027-01-01", "2027-01-02"],
                               capture_output=True, text=True, check=True).stdout
        readers["ical.js"] = {e["summary"]: sorted(-a for a in e["alarms"])
                              for e in map(json.loads, lines.splitlines())}
    for reader, alarms in readers.items():
        for ident, entry in entries.items():
            expected = [entry["warn"] * 86400] if entry["warn"] else []
            got = alarms.get("W%d" % ident)
            if got is not None and got != expected:
                problems.append("%s reads W%d's alarms as %s seconds ahead, not %s" %
                                (reader, ident, got, expected))
        if len(alarms) < len(entries) // 2:
            problems.append("%s reads only %d events" % (reader, len(alarms)))


HERE = os.path.dirname(os.path.abspath(__file__))
ICAL_JS = None


def compare_library(zorv, zorvbook, rng, problems):
    compared = 0
    with tempfile.TemporaryDirectory() as directory:
        entries, rem_path = make_library(rng, directory)
        check_alarms(zorvbook, directory, entries, problems)
        for i in range(DAYS):
            day = FIRST + datetime.timedelta(days=i)
            expected = remind_ahead(rem_path, day, entries)
            got = zorv_ahead(zorv, zorvbook, directory, day, entries, problems)
            compared += len(expected)
            for ident, ahead in sorted(expected - got):
                problems.append("%s: remind announces W%d in %d days, ZORV does not" %
                                (day, ident, ahead))
            for ident, ahead in sorted(got - expected):
                problems.append("%s: ZORV announces W%d in %d days, remind does not" %
                                (day, ident, ahead))
    return compared


if __name__ == "__main__":
    sys.exit(main())
