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

Each entry's text starts with a word of its own in these files: that word
tells which line an entry on a day came from, on both sides. An entry that
import skipped is not compared, and zorvbook must have said why.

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
        key = key_of(REMIND_TIME.sub("", fields[5]))
        if source in skipped:
            continue
        theirs.setdefault(key, set()).add(day)
        imported.add(key)
    ours = zorv_days(zorvbook, library, FIRST, (last - FIRST).days + 1)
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
        if keys != (today | coming) & imported:
            failures.append("%s: %s: remind says %s, ZORV shows %s and announces %s" %
                            (name, day, sorted(keys), sorted(today & imported),
                             sorted(coming & imported)))


CALENDAR_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                   "Dec"]


def check_calendar(zorv, zorvbook, folder, name, work, failures):
    library = os.path.join(work, "library-" + name)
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
        else:
            print("remind is not installed: its files are not compared")
        if shutil.which("calendar"):
            folder = os.path.join(work, "calendar")
            shutil.copytree(os.path.join(testdata, "calendar"), folder)
            check_calendar(zorv, zorvbook, folder, "calendar", work, failures)
        else:
            print("calendar is not installed: its files are not compared")
    finally:
        shutil.rmtree(work)
    for failure in failures[:60]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
