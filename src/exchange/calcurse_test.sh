#!/usr/bin/env bash
# calcurse (Debian's calcurse) given zorvbook's export of a reminder of
# every form: over ten years it shows each on the days ZORV does. Easter's
# reminders are left out: calcurse reads no RDATE, and shows such an event
# on its first date alone. Skipped (77) where calcurse is missing.
set -euo pipefail
zorvbook=$1
command -v calcurse >/dev/null 2>&1 || { echo "no calcurse: not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "calcurse_test: $*" >&2; exit 1; }

mkdir -p "$work/library" "$work/calcurse"
cat > "$work/library/reminders.own" <<'LINES'
R05SUN+2  Mother's Day
R06SUN+3  Father's Day
R03SUN-1  Clocks go forward
R11THU+4  Thanksgiving
R**FRI-1  Last Friday
R**MON+1  First Monday
R12SUN    Advent market
R**WED    Choir
R**01     Rent
R**31     Thirty-first
R**-1     Month end
R01062026WWeekly from a Tuesday
R01062026FBins out
R01312026MThe 31st from January
R03142027 Dentist
R02292028 Leap day, once
LINES
SOURCE_DATE_EPOCH=1767225600 "$zorvbook" export "$work/library" > "$work/reminders.ics"
TZ=UTC timeout 60 calcurse -D "$work/calcurse" -i "$work/reminders.ics" > "$work/import.txt" 2>&1 ||
  fail "calcurse does not import the export: $(cat "$work/import.txt")"
grep -q '0 skipped' "$work/import.txt" || fail "calcurse skipped events: $(cat "$work/import.txt")"

# "YYYY-MM-DD text", a line a day and reminder, both ways.
TZ=UTC timeout 60 calcurse -D "$work/calcurse" -Q --from 01/01/2027 --days 3652 \
  --format-event '%m\n' --format-recur-event '%m\n' |
  awk '/^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]:$/ { day = "20" substr($0, 7, 2) "-" substr($0, 1, 2) "-" substr($0, 4, 2); next }
       NF { print day " " $0 }' | sort > "$work/calcurse.txt"
"$zorvbook" upcoming --from 2027-01-01 --days 3652 --format tsv "$work/library" |
  awk -F'\t' '$2 == "reminder" { print $1 " " $4 }' | sort > "$work/zorv.txt"
[ "$(wc -l < "$work/zorv.txt")" -gt 1000 ] || fail "ZORV shows too few reminders: $(wc -l < "$work/zorv.txt")"
diff "$work/zorv.txt" "$work/calcurse.txt" > "$work/diff.txt" ||
  fail "calcurse and ZORV disagree (< ZORV, > calcurse): $(head -20 "$work/diff.txt")"

# Reminders with clauses: an end, a left-out day, a step, weekdays, a count,
# a span and times. A weekend move is left out: its days are RDATEs, which
# calcurse does not read. calcurse shows an appointment's start alone, and
# a span without the day of it ZORV adds.
rm -rf "$work/library"/* "$work/calcurse"
mkdir -p "$work/calcurse"
cat > "$work/library/clauses.own" <<'LINES'
R01062027WYoga class
+ until 2027-03-31
+ except 2027-02-17
R01042027DWater plants
+ every 10 days
R01052027DStandup
+ on weekdays; 20 times
R01062027WChoir
+ every 3 weeks; on Wed, Fri
R01292027MRent
+ every 2 months
R02292028YLeap day
+ every 2 years
R07102027 Cornwall
+ for 4 days
R03142027 Dentist
+ at 09:30-10:15
R**MON    Bins
+ at 07:00; from 2027-01-04; 10 times
R**SUN+2  Brunch
+ from 2027-01-01; until 2028-06-30
LINES
SOURCE_DATE_EPOCH=1767225600 "$zorvbook" export "$work/library" > "$work/clauses.ics"
TZ=UTC timeout 60 calcurse -D "$work/calcurse" -i "$work/clauses.ics" > "$work/import.txt" 2>&1 ||
  fail "calcurse does not import the clauses' export: $(cat "$work/import.txt")"
grep -q '0 skipped' "$work/import.txt" || fail "calcurse skipped events: $(cat "$work/import.txt")"
TZ=UTC timeout 60 calcurse -D "$work/calcurse" -Q --from 01/01/2027 --days 1461 \
  --format-event '%m\n' --format-recur-event '%m\n' --format-apt '%S %m\n' \
  --format-recur-apt '%S %m\n' |
  awk '/^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]:$/ { day = "20" substr($0, 7, 2) "-" substr($0, 1, 2) "-" substr($0, 4, 2); next }
       NF { print day " " $0 }' | sort > "$work/calcurse.txt"
"$zorvbook" upcoming --from 2027-01-01 --days 1461 --format tsv "$work/library" |
  awk -F'\t' '$2 == "reminder" { print $1 " " $4 }' |
  sed 's/ (day [0-9]* of [0-9]*)$//; s/^\([0-9-]* [0-9][0-9]:[0-9][0-9]\)-[0-9:]* /\1 /' |
  sort > "$work/zorv.txt"
[ "$(wc -l < "$work/zorv.txt")" -gt 200 ] || fail "ZORV shows too few: $(wc -l < "$work/zorv.txt")"
diff "$work/zorv.txt" "$work/calcurse.txt" > "$work/diff.txt" ||
  fail "calcurse and ZORV disagree on clauses (< ZORV, > calcurse): $(head -20 "$work/diff.txt")"
echo "calcurse shows every reminder on the days ZORV does, with clauses too"
