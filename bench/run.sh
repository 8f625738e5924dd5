#!/usr/bin/env bash
# make bench: ZORV's speed and memory against references, each as a ratio
# with its goal. Every timed comparison runs in several rounds of many runs
# each, the two commands in turn; the ratio is the median of the rounds'
# ratios of medians, and the spread of the rounds is shown beside it. Exits
# with 1 when a goal is missed, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."

repo=$PWD
work="$PWD/build/bench"
rounds=${BENCH_ROUNDS:-5}
mkdir -p "$work/empty" "$work/big" "$work/reminders" "$work/clauses" "$work/warned" \
  "$work/directive" "$work/many" "$work/upcoming" "$work/bin"

# A program as the linker writes it starts measurably slower than a copy
# of it made by cp, so ZORV and the programs it is held against are all
# timed from copies.
timed_copy() {  # SOURCE NAME: the path of the copy
  cp "$1" "$work/bin/$2.tmp" && mv -f "$work/bin/$2.tmp" "$work/bin/$2"
  echo "$work/bin/$2"
}
cc -O2 -static-pie -fPIE -o "$work/hello-static.built" bench/hello.c
cc -O2 -o "$work/read_loop.built" bench/read_loop.c
cc -O2 -o "$work/peak_rss" bench/peak_rss.c
cc -O2 -o "$work/compare" bench/compare.c
zorv=$(timed_copy "$PWD/build/release/ZORV" ZORV)
zorvbook=$(timed_copy "$PWD/build/release/zorvbook" zorvbook)
hello_static=$(timed_copy "$work/hello-static.built" hello-static)
read_loop=$(timed_copy "$work/read_loop.built" read_loop)
cc -O2 -o "$work/make_datebook" bench/make_datebook.c
cc -O2 -o "$work/make_library" bench/make_library.c
cc -O2 -o "$work/make_vcards" bench/make_vcards.c
cc -O2 -o "$work/make_events" bench/make_events.c
[ -s "$work/big/big.own" ] && [ "$work/big/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 > "$work/big/big.own"
[ -s "$work/reminders/big.own" ] && [ "$work/reminders/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 100 > "$work/reminders/big.own"
[ -s "$work/clauses/big.own" ] && [ "$work/clauses/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 100 clauses > "$work/clauses/big.own"
[ -s "$work/warned/big.own" ] && [ "$work/warned/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 100 warned > "$work/warned/big.own"
[ -s "$work/directive/big.own" ] && [ "$work/directive/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 0 directive > "$work/directive/big.own"
[ -s "$work/upcoming/a.own" ] && [ "$work/upcoming/a.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 100000 > "$work/upcoming/a.own"
[ -s "$work/contacts.vcf" ] && [ "$work/contacts.vcf" -nt bench/make_vcards.c ] ||
  "$work/make_vcards" 1000000 > "$work/contacts.vcf"
[ -s "$work/big-card.vcf" ] && [ "$work/big-card.vcf" -nt bench/make_vcards.c ] ||
  "$work/make_vcards" big 200 > "$work/big-card.vcf"
[ -s "$work/folded.vcf" ] && [ "$work/folded.vcf" -nt bench/make_vcards.c ] ||
  "$work/make_vcards" folded 64 > "$work/folded.vcf"
[ -s "$work/events.ics" ] && [ "$work/events.ics" -nt bench/make_events.c ] ||
  "$work/make_events" 100000 > "$work/events.ics"
# And a datebook as a program writes it, a few KiB at a time, is read back
# a fifth slower than a copy of it made by cp, which the page cache holds
# in larger pieces: each is timed from such a copy, made afresh on every
# run, so that two datebooks timed against each other are held alike.
for datebook in big/big.own reminders/big.own clauses/big.own warned/big.own directive/big.own \
  upcoming/a.own; do
  cp "$work/$datebook" "$work/$datebook.tmp" && mv -f "$work/$datebook.tmp" "$work/$datebook"
done
if [ ! -f "$work/many/.made" ] || [ bench/make_library.c -nt "$work/many/.made" ]; then
  rm -rf "$work/many" && mkdir -p "$work/many" && "$work/make_library" "$work/many" && touch "$work/many/.made"
fi
# The files a run for 26 October reads, for cat to read from one process.
many_read=$(cd "$work/many" && ls | grep -E '\.(own|all|Oct)$' | sed "s|^|$work/many/|" | tr '\n' ' ')

# Medians in seconds of two commands, one round, run in turn (see
# bench/compare.c).
medians() {
  # shellcheck disable=SC2086  # the commands are split into words on purpose
  "$work/compare" "$1" $2 -- $3
}

# "ZORV-median reference-median ratio low high": medians of the rounds.
compare() {
  local runs=$1 a=$2 b=$3 line
  for _ in $(seq "$rounds"); do medians "$runs" "$a" "$b"; done |
    awk '{ za[NR] = $1; ra[NR] = $2; q[NR] = $1 / $2 }
         function median(v, n,   i, j, t) {
           for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
           return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
         END { n = NR; lo = hi = q[1]; for (i = 1; i <= n; i++) { if (q[i] < lo) lo = q[i]; if (q[i] > hi) hi = q[i] }
               printf "%.6f %.6f %.4f %.4f %.4f\n", median(za, n), median(ra, n), median(q, n), lo, hi }'
}

peak() {  # the largest of five runs, KiB
  local most=0 kib
  for _ in 1 2 3 4 5; do
    kib=$("$work/peak_rss" "$zorv" -F26101997 "-libdir=$1")
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}

# The rows of the report, a line each: name, ZORV's figure, the reference's,
# unit (ms or KiB), ratio, lowest and highest ratio of the rounds, goal (0
# for none).
rows="$work/rows.txt"
: > "$rows"
timed() {  # NAME RUNS COMMAND REFERENCE GOAL
  local a b r lo hi
  read -r a b r lo hi < <(compare "$2" "$3" "$4")
  echo "$1|$(awk -v x="$a" 'BEGIN { printf "%.2f", x * 1000 }')|$(awk -v x="$b" 'BEGIN { printf "%.2f", x * 1000 }')|ms|$r|$lo|$hi|$5" >> "$rows"
}
memory() {  # NAME KIB REFERENCE-KIB GOAL
  local r
  r=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.4f", a / b }')
  echo "$1|$2|$3|KiB|$r|$r|$r|$4" >> "$rows"
}

cd "$work/empty"
# Start-up: a run for a given date, and a login run (today from the clock,
# in a time zone with summer time), each against a one-line C program
# linked as ZORV is, a static PIE.
timed "start-up: -F26101997 vs the static PIE hello" 300 "$zorv -F26101997" "$hello_static" 1.10
(export TZ=Europe/Paris; timed "start-up at login, TZ=Europe/Paris, vs the static PIE hello" 300 "$zorv" "$hello_static" 1.10)
cd "$work"
size_big=$(du -m "$work/big/big.own" | cut -f1)
# The big datebook is read in four parts at once, each scanned while the
# kernel copies the others: faster than counting its lines, and than one
# thread that only reads it.
timed "datebook: $size_big MB, 1,000,000 records vs wc -l" 100 "$zorv -F26101997 -libdir=$work/big" "wc -l $work/big/big.own" 0.9
timed "datebook: $size_big MB vs a bare 128 KiB read() loop" 100 "$zorv -F26101997 -libdir=$work/big" "$read_loop $work/big/big.own" 1.0
timed "datebook, 1% of its lines reminders, vs without" 100 "$zorv -F26101997 -libdir=$work/reminders" "$zorv -F26101997 -libdir=$work/big" 1.1
timed "datebook, its 1% reminders with clauses, vs without" 100 "$zorv -F26101997 -libdir=$work/clauses" "$zorv -F26101997 -libdir=$work/reminders" 1.1
# Advance warnings: the whole datebook under a directive, and 1% of its
# records with a warning of their own.
timed "datebook under % warn 30 days, vs without" 100 "$zorv -F26101997 -libdir=$work/directive" "$zorv -F26101997 -libdir=$work/big" 1.3
timed "datebook, 1% of its records warned, vs without" 100 "$zorv -F26101997 -libdir=$work/warned" "$zorv -F26101997 -libdir=$work/big" 1.1
timed "library: 3,000 files, 2,250 read vs cat of them" 60 "$zorv -F26101997 -libdir=$work/many" "cat $many_read" 0.33
# One reading of the library for a year of days, against check's one
# reading of it.
timed "zorvbook upcoming --days 365 vs check, 100,000 records" 20 "$zorvbook upcoming --from 2026-01-01 --days 365 $work/upcoming" "$zorvbook check $work/upcoming" 1.5
# zorvbook's import and export of large inputs: memory against the input,
# and the import of a large calendar against python3-icalendar reading it.
timed "zorvbook import, 100,000 yearly events vs python3-icalendar" 1 "$zorvbook import $work/events.ics" "$repo/bench/read_icalendar.py $work/events.ics" 0.2
# Every shape of vCards in every mode of import: the preview, --into and
# --sync (into a datebook made anew each time).
for shape in "contacts.vcf|1,000,000 vCards" "big-card.vcf|one 200 MiB vCard" "folded.vcf|64 MiB of long folded lines"; do
  file=${shape%%|*}
  for mode in preview --into --sync; do
    rm -f "$work/imported.own"
    if [ "$mode" = preview ]; then
      kib=$("$work/peak_rss" "$zorvbook" import "$work/$file")
    else
      kib=$("$work/peak_rss" "$zorvbook" import "$mode" "$work/imported.own" "$work/$file")
    fi
    memory "peak memory, import ($mode) of ${shape#*|} vs the input" "$kib" $(( $(stat -c %s "$work/$file") / 1024 )) 3.0
  done
done
rm -f "$work/imported.own"
memory "peak memory, export of 1,000,000 records vs 64 MiB" "$("$work/peak_rss" "$zorvbook" export "$work/big")" 65536 1.0
# The library goals are what the reader measured before it opened each
# file by its name in the listed directory, listed only the datebooks and
# sorted the names folded once: 1,056 KiB.
memory "peak memory, $size_big MB datebook vs 1,024 KiB" "$(peak "$work/big")" 1024 1.0
memory "peak memory, 3,000-file library vs 1,056 KiB" "$(peak "$work/many")" 1056 1.0

# The scan ZORV chooses here, as it does: AVX-512 (with BMI1 and BMI2), else
# AVX2 (with them), else SSE2 on x86-64, else the portable one.
flags=" $(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null | cut -d: -f2) "
has() { [[ $flags == *" $1 "* ]]; }
if has avx512bw && has bmi1 && has bmi2; then scan=AVX-512
elif has avx2 && has bmi1 && has bmi2; then scan=AVX2
elif [ "$(uname -m)" = x86_64 ]; then scan=SSE2
else scan=portable
fi

echo
echo "ZORV benchmarks: $rounds rounds each; ratio = ZORV / reference (median of the rounds, their spread), lower is better"
echo "this machine: the $scan scan, $(nproc) processors for ZORV ($(uname -m))"
awk -F'|' '
BEGIN { printf "%-60s %10s %10s %6s %13s %6s\n", "", "ZORV", "reference", "ratio", "spread", "goal" }
{
  goal = $8 + 0
  verdict = goal == 0 ? "" : ($5 <= goal ? "met" : "MISSED: " $1)
  if (goal != 0 && $5 > goal) missed++
  unit = $4 == "ms" ? "ms" : "K"
  printf "%-60s %8.2f%-2s %8.2f%-2s %6.3f %6.3f-%-6.3f %6s %s\n", $1, $2, unit, $3, unit, $5, $6, $7, goal == 0 ? "-" : sprintf("%.2f", goal), verdict
}
END { if (missed) { printf "\n%d goal(s) MISSED\n", missed; exit 1 } print "\nevery goal met" }' "$rows"
