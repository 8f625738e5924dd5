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
echo "khal keeps one event for each corrected record, and expands reminders as ZORV does"
