#!/usr/bin/python3
"""Reads zorvbook export's iCalendar with two independent readers, Debian's
python3-icalendar and python3-vobject (validating), and expands the rule of
a 29 February record, for each --leap-day, over a common and a leap year.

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
        for name in ("UID", "DTSTAMP", "DTSTART", "DTEND", "RRULE", "SUMMARY", "CATEGORIES"):
            if name not in event:
                fail("an event without %s: %s" % (name, event.get("SUMMARY")))
        start, end = event.decoded("DTSTART"), event.decoded("DTEND")
        if isinstance(start, datetime.datetime) or end - start != datetime.timedelta(days=1):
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

        # Each choice for 29 February, expanded over 2023 (common) and 2024.
        wanted = {
            "skip": [datetime.date(2024, 2, 29)],
            "feb28": [datetime.date(2023, 2, 28), datetime.date(2024, 2, 29)],
            "mar1": [datetime.date(2023, 3, 1), datetime.date(2024, 2, 29)],
        }
        for choice, days in wanted.items():
            data = export(zorvbook, [work], "--leap-day", choice)
            (event,) = read_both(data, 1)
            start = event.decoded("DTSTART")
            rule = rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
            seen = [d.date() for d in rule.between(datetime.datetime(2023, 1, 1), datetime.datetime(2024, 12, 31, 23, 59), inc=True)]
            if seen != days:
                fail("--leap-day %s repeats on %s in 2023 and 2024, not %s" % (choice, seen, days))
    print("both readers agree with the export")


main()
