#!/usr/bin/env bash
# Asks the bash completion for candidates, as bash does on a Tab: it sets
# COMP_WORDS and COMP_CWORD, calls the function and reads COMPREPLY.
# Usage: check_completion.sh COMPLETION-FILE [ZORVBOOK]
set -uo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cal" "$work/calendar" "$work/other"
touch "$work/contacts.vcf" "$work/cal.txt"
cd "$work"
status=0

# candidates FUNCTION WORD... : the candidates for the last word
candidates() {
  local function=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # expect "what" "got" "wanted"
  if [ "$2" != "$3" ]; then
    echo "completion of $1: got '$2', wanted '$3'" >&2
    status=1
  fi
}

expect "ZORV -c" "$(candidates _zorv ZORV -c)" "-cD -cF -cG -cI -cJ -cL -cM -cT"
expect "ZORV +cT" "$(candidates _zorv ZORV +cT)" "+cT"
expect "zorv -l" "$(candidates _zorv zorv -l)" "-l -lb -le -libdir= -lr"
expect "ZORV -li" "$(candidates _zorv ZORV -li)" "-libdir="
expect "ZORV -F" "$(candidates _zorv ZORV -F)" "-F"
# -libdir= followed by a directory, split at the '=' as bash splits it ...
expect "ZORV -libdir=" "$(candidates _zorv ZORV -libdir =)" "cal/ calendar/ other/"
expect "ZORV -libdir=ca" "$(candidates _zorv ZORV -libdir = ca)" "cal/ calendar/"
# ... and in one word, where '=' does not break words.
expect "ZORV -libdir=o (one word)" "$(candidates _zorv ZORV -libdir=o)" "-libdir=other/"
# The subcommands are zorvbook's own, as its --help lists them.
if [ -n "${2:-}" ]; then
  listed=$("$2" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]*\) .*/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')
  expect "zorvbook (its --help)" "$(candidates _zorvbook zorvbook '')" "--help --version $listed"
fi
expect "zorvbook" "$(candidates _zorvbook zorvbook '')" "--help --version add check export import init month upcoming"
expect "zorvbook add" "$(candidates _zorvbook zorvbook add '')" "birthday event message reminder"
expect "zorvbook add --into f" "$(candidates _zorvbook zorvbook add --into f.own '')" "birthday event message reminder"
expect "zorvbook add --" "$(candidates _zorvbook zorvbook add --)" "--at --except --for --from --help --hide-year --into --times --until --warn --weekend"
expect "zorvbook add --weekend" "$(candidates _zorvbook zorvbook add reminder --weekend '')" "after before nearest skip"
expect "zorvbook add --from" "$(candidates _zorvbook zorvbook add reminder --from '')" ""
expect "zorvbook month --" "$(candidates _zorvbook zorvbook month --)" "--help --monday --year"
expect "zorvbook upcoming --from" "$(candidates _zorvbook zorvbook upcoming --from t)" "today tomorrow"
expect "zorvbook u" "$(candidates _zorvbook zorvbook u)" "upcoming"
expect "zorvbook upcoming --" "$(candidates _zorvbook zorvbook upcoming --)" "--days --format --from --help --warned"
expect "zorvbook upcoming --format" "$(candidates _zorvbook zorvbook upcoming --format '')" "json text tsv"
expect "zorvbook export --leap-day" "$(candidates _zorvbook zorvbook export --leap-day '')" "feb28 mar1 skip"
expect "zorvbook import co" "$(candidates _zorvbook zorvbook import co)" "contacts.vcf"
expect "zorvbook import --from" "$(candidates _zorvbook zorvbook import --from '')" "calendar icalendar remind vcard"
expect "zorvbook init ca" "$(candidates _zorvbook zorvbook init ca)" "cal calendar"
expect "zorvbook check ca" "$(candidates _zorvbook zorvbook check ca)" "cal cal.txt calendar"
[ $status -eq 0 ] && echo "every completion as expected"
exit $status
