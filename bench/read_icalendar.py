#!/usr/bin/python3
"""Reads an iCalendar file with python3-icalendar and walks its events: the
reference that zorvbook import of a large calendar is timed against."""
import sys

import icalendar

calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
print(sum(1 for _ in calendar.walk("VEVENT")))
