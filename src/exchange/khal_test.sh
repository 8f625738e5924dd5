#!/usr/bin/env bash
# A calendar that reads UIDs (khal, Debian's khal) given zorvbook's export,
# then the export again after a birthday's date and another's year were
# corrected: one event each, on the corrected day, and no copy. Skipped
# (77) where khal is missing.
set -euo pipefail
zorvbook=$1
command -v khal >/dev/null 2>&1 || { echo "no khal: not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "khal_test: $*" >&2; exit 1; }

mkdir -p "$work/config/khal" "$work/calendar" "$work/data"
cat > "$work/config/khal/config" <<CONFIG
[calendars]
[[zorv]]
path = $work/calendar
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
CONFIG
khal_() { XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TZ=UTC timeout 60 khal "$@"; }
# The events khal keeps: its files that end in .ics, the ones it reads (the
# khal of Debian 13 leaves its temporary files, NAME.ics and six letters,
# beside them).
events() { find "$work/calendar" -maxdepth 1 -name '*.ics' | wc -l; }

printf 'B03141952 Jane Doe\nS07041776 Independence Day\nS0101     New Year\n' > "$work/family.own"
"$zorvbook" export "$work/family.own" > "$work/one.ics"
khal_ import --batch -a zorv "$work/one.ics" || fail "khal does not import the export"
[ "$(events)" -eq 3 ] || fail "$(events) events, not 3"

# The birthday was on the 15th; Independence Day's year was written wrong.
printf 'B03151952 Jane Doe\nS07041777 Independence Day\nS0101     New Year\n' > "$work/family.own"
"$zorvbook" export "$work/family.own" > "$work/two.ics"
khal_ import --batch -a zorv "$work/two.ics" || fail "khal does not import the corrected export"
[ "$(events)" -eq 3 ] || fail "a correction made a copy: $(ls "$work/calendar")"
listed=$(khal_ list 2027-03-13 5d)
grep -q '2027-03-15' <<<"$listed" || fail "the birthday is not on the 15th: $listed"
! grep -q '2027-03-14' <<<"$listed" || fail "the birthday is still on the 14th: $listed"
[ "$(grep -c 'Jane Doe' <<<"$listed")" -eq 1 ] || fail "the birthday shows more than once: $listed"
july=$(khal_ list 2027-07-04 1d)
grep -q 'In 1777' <<<"$july" || fail "Independence Day's year is not the corrected one: $july"

# Reminders, as khal expands their rules and dates: May 2027.
rm -rf "$work/calendar"/*
printf 'R05SUN+2  Mother'"'"'s Day\nR**FRI-1  Last Friday\nRE+49     Pentecost\nR**-1     Month end\n' > "$work/reminders.own"
SOURCE_DATE_EPOCH=1767225600 "$zorvbook" export "$work/reminders.own" > "$work/reminders.ics"
khal_ import --batch -a zorv "$work/reminders.ics" || fail "khal does not import the reminders"
may=$(khal_ list 2027-05-01 31d)
for expected in "2027-05-09:Mother's Day" "2027-05-28:Last Friday" "2027-05-16:Pentecost" \
                "2027-05-31:Month end"; do
  day=${expected%%:*} text=${expected#*:}
  sed -n "/^[A-Za-z]*, $day/,/^[A-Za-z]*, /p" <<<"$may" | grep -qF "$text" ||
    fail "khal does not show $text on $day: $may"
done
[ "$(grep -c 'Last Friday' <<<"$may")" -eq 1 ] || fail "khal shows more than one last Friday: $may"

# Reminders with clauses over two years: every day khal lists each on is a
# day ZORV shows it on, with its start time (khal shows no day of a span).
rm -rf "$work/calendar"/*
mkdir -p "$work/clauses"
cat > "$work/clauses/clauses.own" <<'LINES'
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
R07102027 Cornwall
+ for 4 days
R03142027 Dentist
+ at 09:30-10:15
R**MON    Bins
+ at 07:00; from 2027-01-04; 10 times
R**15     Payday
+ weekend: before
RE-2      Good Friday off
+ weekend: skip; until 2028-12-31
LINES
SOURCE_DATE_EPOCH=1767225600 "$zorvbook" export "$work/clauses" > "$work/clauses.ics"
khal_ import --batch -a zorv "$work/clauses.ics" || fail "khal does not import the clauses"
khal_ list --day-format '{date}' --format '{start-time} {title}' 2027-01-01 730d |
  awk '/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/ { day = $0; next }
       NF { sub(/^ /, ""); print day " " $0 }' | sort > "$work/khal.txt"
"$zorvbook" upcoming --from 2027-01-01 --days 730 --format tsv "$work/clauses" |
  awk -F'\t' '$2 == "reminder" { print $1 " " $4 }' |
  sed 's/ (day [0-9]* of [0-9]*)$//; s/^\([0-9-]* [0-9][0-9]:[0-9][0-9]\)-[0-9:]* /\1 /' |
  sort > "$work/zorv.txt"
[ "$(wc -l < "$work/zorv.txt")" -gt 200 ] || fail "ZORV shows too few: $(wc -l < "$work/zorv.txt")"
diff "$work/zorv.txt" "$work/khal.txt" > "$work/diff.txt" ||
  fail "khal and ZORV disagree on clauses (< ZORV, > khal): $(head -20 "$work/diff.txt")"
echo "khal keeps one event for each corrected record, and expands reminders as ZORV does"
