#!/usr/bin/python3
"""Reads zorvbook export's iCalendar with two independent readers, Debian's
python3-icalendar and python3-vobject (validating), and expands the rule of
a 29 February record, for each --leap-day, over a common and a leap year.
A datebook in Latin-1 with control characters must read as clean text.

Usage: check_export.py ZORVBOOK LIBRARY"""
import datetime
import os
import subprocess
import sys
import tempfile

import icalendar
import vobject
from dateutil import rrule


def export(zorvbook, paths, *options):
    result = subprocess.run([zorvbook, "export", *options, *paths], capture_output=True,
                            env=dict(os.environ, SOURCE_DATE_EPOCH="1766188800"))
    if result.returncode != 0:
        sys.exit("zorvbook export failed: " + result.stderr.decode())
    return result.stdout


def fail(message):
    print("check_export: " + message, file=sys.stderr)
    sys.exit(1)


def read_both(data, expected_events):
    calendar = icalendar.Calendar.from_ical(data)
    events = [c for c in calendar.walk("VEVENT")]
    if len(events) != expected_events:
        fail("icalendar read %d events, not %d" % (len(events), expected_events))
    for event in events:
        for name in ("UID", "DTSTAMP", "DTSTART", "SUMMARY", "CATEGORIES"):
            if name not in event:
                fail("an event without %s: %s" % (name, event.get("SUMMARY")))
        timed = isinstance(event.decoded("DTSTART"), datetime.datetime)
        if "DTEND" not in event and not timed:
            fail("an event of whole days without DTEND: %s" % event.get("SUMMARY"))
        # Every event repeats: by its rule, or (a reminder of Easter) by its
        # dates; only a once-only reminder has neither.
        if "RRULE" not in event and "RDATE" not in event and \
                str(event.get("CATEGORIES").to_ical(), "utf-8") != "Reminder":
            fail("an event that does not repeat: %s" % event.get("SUMMARY"))
        # A day, a span of days (a reminder's "for N days"), or a time of a
        # reminder's "at", which ends on its day when it ends.
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND") if "DTEND" in event else None
        reminder = str(event.get("CATEGORIES").to_ical(), "utf-8") == "Reminder"
        if timed:
            if not reminder or (end is not None and (end <= start or end.date() != start.date())):
                fail("a time that is not a reminder's of one day: %s" % event.get("SUMMARY"))
        elif end - start != datetime.timedelta(days=1) and \
                not (reminder and end - start > datetime.timedelta(days=1)):
            fail("not an all-day event: %s" % event.get("SUMMARY"))
    parsed = vobject.readOne(data.decode("utf-8"), validate=True)
    if len(parsed.vevent_list) != expected_events:
        fail("vobject read %d events, not %d" % (len(parsed.vevent_list), expected_events))
    for event in parsed.vevent_list:
        event.validate(raiseException=True)
    return events


def main():
    zorvbook, library = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "leap.own"), "w", encoding="utf-8") as f:
            f.write("B02291960 Leap-day child, née Dupont\n")
        sample = export(zorvbook, [library])
        count = sample.count(b"BEGIN:VEVENT")
        if count < 366:
            fail("the sample library gave only %d events" % count)
        read_both(sample, count)

        # Each choice for 29 February, expanded over 2023 (common) and 2024;
        # without one, a birthday as ZORV shows it, on 28 February in 2023.
        wanted = {
            None: [datetime.date(2023, 2, 28), datetime.date(2024, 2, 29)],
            "skip": [datetime.date(2024, 2, 29)],
            "feb28": [datetime.date(2023, 2, 28), datetime.date(2024, 2, 29)],
            "mar1": [datetime.date(2023, 3, 1), datetime.date(2024, 2, 29)],
        }
        for choice, days in wanted.items():
            data = export(zorvbook, [work], *(["--leap-day", choice] if choice else []))
            (event,) = read_both(data, 1)
            start = event.decoded("DTSTART")
            rule = rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
            seen = [d.date() for d in rule.between(datetime.datetime(2023, 1, 1), datetime.datetime(2024, 12, 31, 23, 59), inc=True)]
            if seen != days:
                fail("--leap-day %s repeats on %s in 2023 and 2024, not %s" % (choice, seen, days))
        # Latin-1 bytes and control characters in a datebook: both readers
        # read the names as they were meant.
        latin = os.path.join(work, "latin")
        os.mkdir(latin)
        with open(os.path.join(latin, "old.own"), "wb") as f:
            f.write(b"B10261952 M\xfcller\x1b[2J\nS10271952 Caf\xe9 \x80 opens\x07\n")
        result = subprocess.run([zorvbook, "export", latin], capture_output=True,
                                env=dict(os.environ, SOURCE_DATE_EPOCH="1766188800"))
        if result.returncode != 0 or b"not UTF-8" not in result.stderr:
            fail("a Latin-1 datebook: status %d, %s" % (result.returncode, result.stderr))
        events = read_both(result.stdout, 2)
        summaries = sorted(str(event["SUMMARY"]) for event in events)
        if summaries != ["Caf\u00e9 \u20ac opens", "M\u00fcller[2J"]:
            fail("a Latin-1 datebook read as %r" % summaries)
        parsed = vobject.readOne(result.stdout.decode("utf-8"), validate=True)
        if sorted(e.summary.value for e in parsed.vevent_list) != summaries:
            fail("vobject reads the Latin-1 datebook otherwise")
    print("both readers agree with the export")


main()
