#!/usr/bin/python3
"""ZORV's moon line against the sky: python3-ephem's moon on every day of
2000 to 2030.

Each day, the phase ZORV shows is within one step (of the eight) of the
phase the moon's elongation from the sun gives at noon UTC. On the day of
each new moon, first quarter, full moon and last quarter, ZORV shows that
phase, or (its rule counts whole days from the year's epact, which may run
a day behind the sky) the one just after it: never one before, and the
phase itself on at least nine days in ten.

usage: moon_oracle.py ZORV
"""
import datetime
import subprocess
import sys

try:
    import ephem
except ImportError:
    print("python3-ephem is missing: skipped")
    sys.exit(77)

NAMES = ["new", "waxing crescent", "first quarter", "waxing gibbous", "full",
         "waning gibbous", "third quarter", "waning crescent"]
FIRST, LAST = datetime.date(2000, 1, 1), datetime.date(2030, 12, 31)


def zorv_phase(zorv, day):
    out = subprocess.run(
        [zorv, "-F%02d%02d%04d" % (day.day, day.month, day.year),
         "-cd", "-cf", "-cg", "-ci", "-cj", "-cl", "-l"],
        capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Moon:"):
            return NAMES.index(line[len("Moon:"):].strip())
    raise AssertionError("no moon line on %s" % day)


def sky_phase(day):
    when = ephem.Date(datetime.datetime(day.year, day.month, day.day, 12))
    elongation = (ephem.Ecliptic(ephem.Moon(when)).lon -
                  ephem.Ecliptic(ephem.Sun(when)).lon) * 180 / ephem.pi % 360
    return round(elongation / 45) % 8


def main():
    zorv = sys.argv[1]
    shown = {}
    failures = []
    day = FIRST
    while day <= LAST:
        shown[day] = zorv_phase(zorv, day)
        sky = sky_phase(day)
        if min((shown[day] - sky) % 8, (sky - shown[day]) % 8) > 1:
            failures.append("%s: ZORV shows %s, the sky %s" % (day, NAMES[shown[day]], NAMES[sky]))
        day += datetime.timedelta(days=1)
    quarters = exact = 0
    for find, phase in ((ephem.next_new_moon, 0), (ephem.next_first_quarter_moon, 2),
                        (ephem.next_full_moon, 4), (ephem.next_last_quarter_moon, 6)):
        when = ephem.Date(FIRST)
        while True:
            when = find(when)
            day = ephem.Date(when).datetime().date()
            if day > LAST:
                break
            quarters += 1
            if shown[day] == phase:
                exact += 1
            elif shown[day] != (phase + 1) % 8:
                failures.append("%s, %s: ZORV shows %s" % (day, NAMES[phase], NAMES[shown[day]]))
            when = ephem.Date(when + 1)
    if exact * 10 < quarters * 9:
        failures.append("the quarter days shown exactly: %d of %d" % (exact, quarters))
    for failure in failures[:20]:
        print(failure)
    print("%d days, %d quarter days (%d exact), %d failures" %
          (len(shown), quarters, exact, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
