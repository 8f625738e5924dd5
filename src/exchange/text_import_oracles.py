#!/usr/bin/python3
"""zorvbook import of remind's and calendar's files, against remind and
calendar themselves (Debian's remind and calendar), on the files of
testdata/remind and testdata/calendar: for every entry imported, ZORV shows
it on exactly the days the tool it came from does, and no entry comes from
nowhere.

- remind: its simple calendar (remind -l -s) over four years, which names
  the file and line of each entry; and remind on one day in every five of
  two years, whose advance warnings ZORV's "Coming up..." must list.
- calendar: calendar -A 0 -f FILE -t DATE on every day of two years.

And random files of both, of the shapes their users write (seeds in
TEXT_IMPORT_SEEDS and TEXT_IMPORT_CALENDAR_SEEDS, "0,1,2" and "0,1" by
default), some of them under a file's OMIT lines.

Each entry's text starts with a word of its own in these files: that word
tells which line an entry on a day came from, on both sides. An entry that
import skipped is not compared, and zorvbook must have said why. Where
import notes that ZORV and remind part (the 29th of every month on 29
February, which Debian's remind passes over; remind's announcements of a
time after UNTIL, and its silence on a day whose own time it moved to an
earlier day), that day or those announcements are left out.

usage: text_import_oracles.py ZORV ZORVBOOK TESTDATA
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

TODAY = datetime.date.today()
FIRST = datetime.date(TODAY.year, 1, 1)
DAY = datetime.timedelta(days=1)
TIME = re.compile(r"^\d{1,2}:\d\d(-\d{1,2}:\d\d)?\s+")
REMIND_TIME = re.compile(r"^\d{1,2}:\d\d\s*(am|pm)?(-\d{1,2}:\d\d\s*(am|pm)?)?\s+", re.I)
SKIPPED = re.compile(r"^zorvbook: (.*?):(\d+): skipped: (.*)$")


def key_of(text):
    """The word an entry's text starts with."""
    words = re.sub(r"[^\w' ]", " ", text).split()
    return words[0].lower() if words else ""


def run(args, cwd=None, check=True):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, check=check,
                          timeout=120)


def import_into(zorvbook, folder, name, library):
    """Imports a file as a datebook of library: the skipped lines (file,
    line) and their reasons."""
    done = run([zorvbook, "import", name], cwd=folder)
    with open(os.path.join(library, "imported.own"), "w") as out:
        out.write(done.stdout)
    skipped = {}
    for line in done.stderr.splitlines():
        found = SKIPPED.match(line)
        if found:
            skipped[(os.path.normpath(found.group(1)), int(found.group(2)))] = found.group(3)
    return skipped, done.stderr


def announcements_noted(said):
    """The keys whose announcements import notes part from remind's."""
    return {key_of(line.rsplit("(", 1)[1]) for line in said.splitlines()
            if ": note: remind also announces" in line
            or ": note: on a day whose own time remind moved" in line}


def leap_day_noted(said):
    """The keys of the reminders of a day of every month that import notes
    ZORV shows on 29 February, where Debian's remind does not."""
    return {key_of(line.rsplit("(", 1)[1]) for line in said.splitlines()
            if ": note: ZORV shows it on 29 February" in line}


def zorv_days(zorvbook, library, first, days):
    """Key: the days upcoming lists it on."""
    listed = run([zorvbook, "upcoming", "--from", first.isoformat(), "--days", str(days),
                  "--format", "tsv", library]).stdout
    found = {}
    for line in listed.splitlines():
        date, _, _, text = line.split("\t", 3)
        found.setdefault(key_of(TIME.sub("", text)), set()).add(
            datetime.date.fromisoformat(date))
    return found


def zorv_shown(zorv, library, day):
    """The keys ZORV shows on a day, and those it announces as coming."""
    shown = run([zorv, "-F%02d%02d%04d" % (day.day, day.month, day.year), "-libdir=" + library,
                 "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"]).stdout
    today, coming, section = set(), set(), None
    for line in shown.splitlines():
        if line.endswith("...") and not line.startswith(" "):
            section = line
            continue
        if not line.strip() or line.startswith("That's all"):
            section = None if not line.strip() else section
            continue
        if section == "Coming up...":
            coming.add(key_of(TIME.sub("", line.split(": ", 1)[1])))
        elif section is not None:
            today.add(key_of(TIME.sub("", line)))
    return today, coming


def compare(name, ours, theirs, imported, failures):
    for key in sorted(imported | set(ours)):
        if key not in imported:
            failures.append("%s: %r is listed by upcoming but comes from no line imported" %
                            (name, key))
            continue
        a, b = ours.get(key, set()), theirs.get(key, set())
        if a != b:
            failures.append("%s: %r: ZORV only on %s; the tool only on %s" %
                            (name, key, sorted(a - b)[:4], sorted(b - a)[:4]))


def check_remind(zorv, zorvbook, folder, name, work, failures):
    library = os.path.join(work, "library-" + name)
    os.mkdir(library)
    skipped, said = import_into(zorvbook, folder, name, library)
    months = 48
    last = datetime.date(FIRST.year + 4, 1, 1) - DAY
    shown = run(["remind", "-l", "-s%d" % months, name, FIRST.isoformat()], cwd=folder).stdout
    theirs, imported, source = {}, set(), None
    for line in shown.splitlines():
        if line.startswith("# fileinfo "):
            _, _, number, path = line.split(" ", 3)
            source = (os.path.normpath(path), int(number))
            continue
        fields = line.split(" ", 5)
        if len(fields) < 6 or source is None:
            continue
        day = datetime.date(*map(int, fields[0].split("/")))
        body = fields[5]
        if fields[1] in ("COLOR", "COLOUR"):
            body = body.split(" ", 3)[3]  # after the colour
        elif fields[1] != "*":
            continue  # drawing for remind's calendars, no entry
        key = key_of(REMIND_TIME.sub("", body))
        if source in skipped:
            continue
        theirs.setdefault(key, set()).add(day)
        imported.add(key)
    ours = zorv_days(zorvbook, library, FIRST, (last - FIRST).days + 1)
    # The one day where they part, said by import: 29 February of a day of
    # every month.
    noted = leap_day_noted(said)
    for key in noted:
        for day in list(ours.get(key, set())):
            if day.month == 2 and day.day == 29:
                ours[key].discard(day)
    compare(name, ours, theirs, imported, failures)
    if len(imported) < 3:
        failures.append("%s: only %d entries imported and shown:\n%s" % (name, len(imported), said))

    # remind on one day in five: what it shows, advance warnings included.
    for k in range(0, 731, 5):
        day = FIRST + DAY * k
        told = run(["remind", "-q", "-r", "-b1", name, day.isoformat()], cwd=folder,
                   check=False).stdout
        keys = {key_of(REMIND_TIME.sub("", l)) for l in told.splitlines() if l.strip()}
        keys &= imported
        today, coming = zorv_shown(zorv, library, day)
        if day.month == 2 and day.year % 4 == 0:
            # A leap February: where a noted day of every month parts.
            keys -= noted
            today -= noted
            coming -= noted
        # Of the entries whose announcements import says part from
        # remind's, only what is shown on the day is compared.
        unsure = announcements_noted(said)
        keys -= {key for key in unsure if day not in theirs.get(key, set())}
        coming -= unsure
        ours_today = (today | coming) & imported
        if keys != ours_today:
            failures.append("%s: %s: remind alone says %s; ZORV alone shows or announces %s" %
                            (name, day, sorted(keys - ours_today), sorted(ours_today - keys)))


REMIND_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
REMIND_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                 "Dec"]


def random_rem(rng, key):
    """A REM line of the shapes remind's users write, its parts chosen at
    random; many of them import, some are skipped with their reason."""
    parts = ["REM"]
    shape = rng.choice(["yearly", "monthly", "weekly", "nth", "last", "once", "repeat",
                        "year", "month-year"])
    first = FIRST + DAY * rng.randint(-30, 700)
    if shape == "yearly":
        parts += [str(rng.randint(1, 31)), rng.choice(REMIND_MONTHS)]
    elif shape == "monthly":
        parts += [str(rng.randint(1, 31))]
    elif shape == "weekly":
        parts += rng.sample(REMIND_WEEKDAYS, rng.choice([1, 1, 2, 3]))
        if rng.random() < 0.3:
            parts += [rng.choice(REMIND_MONTHS)]
    elif shape == "nth":
        parts += [rng.choice(REMIND_WEEKDAYS), str(rng.choice([1, 8, 15, 22, 2, 29]))]
        if rng.random() < 0.5:
            parts += [rng.choice(REMIND_MONTHS)]
    elif shape == "last":
        parts += [rng.choice(REMIND_WEEKDAYS), "1", rng.choice(["--7", "-7", "--14"])]
        if rng.random() < 0.5:
            parts += [rng.choice(REMIND_MONTHS)]
    elif shape == "once":
        parts += [first.isoformat()] if rng.random() < 0.5 else [
            str(first.day), REMIND_MONTHS[first.month - 1], str(first.year)]
    elif shape == "repeat":
        parts += [first.isoformat(), "*%d" % rng.choice([1, 2, 7, 10, 14, 30])]
    elif shape == "year":
        parts += [str(first.year + 1)]
    else:
        parts += [REMIND_MONTHS[first.month - 1], str(first.year)]
    if shape in ("yearly", "monthly") and rng.random() < 0.2:
        parts += ["--%d" % rng.randint(1, 3)]
    if rng.random() < 0.35:
        parts += [rng.choice(["+", "++"]) + str(rng.randint(1, 9))]
    if rng.random() < 0.25:
        parts += ["OMIT", "Sat", "Sun"]
    if rng.random() < 0.3:
        parts += [rng.choice(["BEFORE", "AFTER", "SKIP"])]
    if shape not in ("once",) and rng.random() < 0.25:
        parts += ["UNTIL", (first + DAY * rng.randint(20, 500)).isoformat()]
    if shape in ("weekly", "monthly", "nth", "last") and rng.random() < 0.2:
        parts += ["FROM", (first - DAY * rng.randint(0, 40)).isoformat()]
    if rng.random() < 0.25:
        parts += ["AT", "%d:%02d" % (rng.randint(0, 23), rng.choice([0, 15, 30, 45]))]
    parts += ["MSG", key, rng.choice(["", " %b", " is %a.", " %b, on %a"])]
    return " ".join(parts)


def check_random_remind(zorv, zorvbook, work, seed, failures):
    """Random REM lines, some under a file's OMIT lines: every one imported
    shows on remind's days, and is announced on its warning's."""
    import random
    rng = random.Random(seed)
    folder = os.path.join(work, "random-%d" % seed)
    os.mkdir(folder)
    lines = []
    if rng.random() < 0.5:
        lines.append("OMIT Sat Sun")
    if rng.random() < 0.5:
        lines.append("OMIT 25 Dec")
    lines += [random_rem(rng, "r%d" % i) for i in range(150)]
    with open(os.path.join(folder, "random.rem"), "w") as out:
        out.write("\n".join(lines) + "\n")
    name = "random-%d.rem" % seed
    os.rename(os.path.join(folder, "random.rem"), os.path.join(folder, name))
    before = len(failures)
    check_remind(zorv, zorvbook, folder, name, work, failures)
    if len(failures) > before:
        failures.append("the lines of seed %d:\n%s" % (seed, "\n".join(lines)))


CALENDAR_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                   "Dec"]


def check_calendar(zorv, zorvbook, folder, name, work, failures, label="calendar"):
    library = os.path.join(work, "library-" + label)
    os.mkdir(library)
    skipped, said = import_into(zorvbook, folder, name, library)
    # The texts of the files' own lines, and those import skipped: the
    # entries of the system's files calendar includes are neither.
    own, skipped_keys = set(), set()
    for path in os.listdir(folder):
        with open(os.path.join(folder, path), encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                if "\t" in line and not line.startswith("\t"):
                    key = key_of(line.split("\t", 1)[1])
                    own.add(key)
                    if (os.path.normpath(path), number) in skipped:
                        skipped_keys.add(key)
    imported = own - skipped_keys
    days = 731
    theirs = {}
    for k in range(days):
        day = FIRST + DAY * k
        shown = run(["calendar", "-A", "0", "-f", name, "-t", day.strftime("%Y%m%d")],
                    cwd=folder, check=False).stdout
        for line in shown.splitlines():
            if line.startswith("\t") or "\t" not in line:
                continue
            date, text = line.split("\t", 1)
            if date[:3] != CALENDAR_MONTHS[day.month - 1] or int(date[4:6]) != day.day:
                failures.append("%s: calendar -t %s shows %r" % (name, day, line))
            key = key_of(text)
            if key in imported:
                theirs.setdefault(key, set()).add(day)
    ours = zorv_days(zorvbook, library, FIRST, days)
    compare(name, ours, theirs, imported, failures)
    if len(imported) < 3:
        failures.append("%s: only %d entries imported:\n%s" % (name, len(imported), said))
    # ZORV itself on the days of the year's first week and of every month's
    # last: what it shows is what upcoming lists.
    for k in range(days):
        day = FIRST + DAY * k
        if not (day.month == 1 and day.day <= 7) and (day + DAY).day != 1:
            continue
        today, _ = zorv_shown(zorv, library, day)
        listed = {key for key, on in ours.items() if day in on}
        if today & imported != listed:
            failures.append("%s: %s: ZORV shows %s, upcoming lists %s" %
                            (name, day, sorted(today), sorted(listed)))


CALENDAR_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
CALENDAR_FULL_MONTHS = ["January", "February", "March", "April", "May", "June", "July",
                        "August", "September", "October", "November", "December"]


def random_calendar_line(rng, key):
    """A dated line of the forms calendar's files use, chosen at random."""
    month, day = rng.randint(1, 12), rng.randint(1, 28)
    form = rng.randrange(10)
    if form == 0:
        date = "%02d/%02d" % (month, day)
    elif form == 1:
        date = "%s %d" % (CALENDAR_MONTHS[month - 1], day)
    elif form == 2:
        date = "%d %s" % (day, CALENDAR_FULL_MONTHS[month - 1])
    elif form == 3:
        date = rng.choice(["%d *", "*/%d"]) % rng.randint(1, 31)
    elif form == 4:
        date = rng.choice(["Sunday", "Mon", "Tuesday", "Wed", "Thu", "Friday", "Sat"])
    elif form == 5:
        date = "%02d/%s%s" % (month, rng.choice(CALENDAR_WEEKDAYS),
                              rng.choice(["+1", "+2", "+3", "+4", "-1", "-2", "Last", "First",
                                          "Second", "Third", "Fourth"]))
    elif form == 6:
        date = "%s %s%s" % (CALENDAR_MONTHS[month - 1], rng.choice(CALENDAR_WEEKDAYS),
                            rng.choice(["+1", "+2", "-1", "+5"]))
    elif form == 7:
        date = "%s%s" % (rng.choice(CALENDAR_WEEKDAYS), rng.choice(["First", "Last", "Third"]))
    elif form == 8:
        offset = rng.randint(-60, 60)
        date = "Easter" + ("" if offset == 0 else "%+d" % offset)
    else:
        date = CALENDAR_FULL_MONTHS[month - 1]
    if rng.random() < 0.2 and not date.endswith("*"):
        date += "*"
    return "%s\t%s entry" % (date, key)


def check_random_calendar(zorv, zorvbook, work, seed, failures):
    import random
    rng = random.Random(seed)
    folder = os.path.join(work, "calendar-random-%d" % seed)
    os.mkdir(folder)
    lines = [random_calendar_line(rng, "c%d" % i) for i in range(80)]
    with open(os.path.join(folder, "calendar"), "w") as out:
        out.write("\n".join(lines) + "\n")
    before = len(failures)
    check_calendar(zorv, zorvbook, folder, "calendar", work, failures, "random-%d" % seed)
    if len(failures) > before:
        failures.append("the lines of seed %d:\n%s" % (seed, "\n".join(lines)))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    zorv, zorvbook, testdata = sys.argv[1:]
    failures = []
    work = tempfile.mkdtemp()
    try:
        if shutil.which("remind"):
            folder = os.path.join(work, "remind")
            shutil.copytree(os.path.join(testdata, "remind"), folder)
            for name in sorted(os.listdir(folder)):
                if name.endswith(".rem"):
                    check_remind(zorv, zorvbook, folder, name, work, failures)
            seeds = os.environ.get("TEXT_IMPORT_SEEDS", "0,1,2")
            for seed in map(int, seeds.split(",")):
                check_random_remind(zorv, zorvbook, work, seed, failures)
        else:
            print("remind is not installed: its files are not compared")
        if shutil.which("calendar"):
            folder = os.path.join(work, "calendar")
            shutil.copytree(os.path.join(testdata, "calendar"), folder)
            check_calendar(zorv, zorvbook, folder, "calendar", work, failures)
            seeds = os.environ.get("TEXT_IMPORT_CALENDAR_SEEDS", "0,1")
            for seed in map(int, seeds.split(",")):
                check_random_calendar(zorv, zorvbook, work, seed, failures)
        else:
            print("calendar is not installed: its files are not compared")
    finally:
        shutil.rmtree(work)
    for failure in failures[:60]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
