#!/usr/bin/env bash
# make bench: ZORV's speed and memory against references, each as a ratio
# with its goal. Every timed comparison runs in several rounds of many runs
# each, the two commands in turn; the ratio is the median of the rounds'
# ratios of medians, and the spread of the rounds is shown beside it. Exits
# with 1 when a goal is missed, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."

repo=$PWD
zorv="$PWD/build/release/ZORV"
zorvbook="$PWD/build/release/zorvbook"
work="$PWD/build/bench"
rounds=${BENCH_ROUNDS:-5}
mkdir -p "$work/empty" "$work/big" "$work/many" "$work/upcoming"


cc -O2 -o "$work/hello" bench/hello.c
cc -O2 -static-pie -fPIE -o "$work/hello-static" bench/hello.c
cc -O2 -o "$work/peak_rss" bench/peak_rss.c
cc -O2 -o "$work/compare" bench/compare.c
cc -O2 -o "$work/read_loop" bench/read_loop.c
cc -O2 -o "$work/make_datebook" bench/make_datebook.c
cc -O2 -o "$work/make_library" bench/make_library.c
cc -O2 -o "$work/make_vcards" bench/make_vcards.c
cc -O2 -o "$work/make_events" bench/make_events.c
[ -s "$work/big/big.own" ] && [ "$work/big/big.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 1000000 > "$work/big/big.own"
[ -s "$work/upcoming/a.own" ] && [ "$work/upcoming/a.own" -nt bench/make_datebook.c ] ||
  "$work/make_datebook" 100000 > "$work/upcoming/a.own"
[ -s "$work/contacts.vcf" ] && [ "$work/contacts.vcf" -nt bench/make_vcards.c ] ||
  "$work/make_vcards" 1000000 > "$work/contacts.vcf"
[ -s "$work/events.ics" ] && [ "$work/events.ics" -nt bench/make_events.c ] ||
  "$work/make_events" 100000 > "$work/events.ics"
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

cd "$work/empty"
read -r zs hs start_ratio start_lo start_hi < <(compare 300 "$zorv -F26101997" "$work/hello")
read -r _ ss static_ratio static_lo static_hi < <(compare 300 "$zorv -F26101997" "$work/hello-static")
cd "$work"
read -r zb wb big_ratio big_lo big_hi < <(compare 100 "$zorv -F26101997 -libdir=$work/big" "wc -l $work/big/big.own")
read -r _ rb2 floor_ratio floor_lo floor_hi < <(compare 100 "$zorv -F26101997 -libdir=$work/big" "$work/read_loop $work/big/big.own")
read -r zm cm many_ratio many_lo many_hi < <(compare 60 "$zorv -F26101997 -libdir=$work/many" "cat $many_read")
# One reading of the library for a year of days, against check's one
# reading of it.
read -r zu cu up_ratio up_lo up_hi < <(compare 20 "$zorvbook upcoming --from 2026-01-01 --days 365 $work/upcoming" "$zorvbook check $work/upcoming")
# zorvbook's import and export of large inputs: memory against the input,
# and the import of a large calendar against python3-icalendar reading it.
read -r zi pi ical_ratio ical_lo ical_hi < <(compare 1 "$zorvbook import $work/events.ics" "$repo/bench/read_icalendar.py $work/events.ics")
vcard_kib=$("$work/peak_rss" "$zorvbook" import "$work/contacts.vcf")
vcard_input_kib=$(( $(stat -c %s "$work/contacts.vcf") / 1024 ))
export_kib=$("$work/peak_rss" "$zorvbook" export "$work/big")
rss_big=$(peak "$work/big")
rss_many=$(peak "$work/many")

size_big=$(du -m "$work/big/big.own" | cut -f1)
echo
echo "ZORV benchmarks: $rounds rounds each; ratio = ZORV / reference (median of the rounds, their spread), lower is better"
awk -v zs="$zs" -v hs="$hs" -v ss="$ss" -v r1="$start_ratio" -v l1="$start_lo" -v h1="$start_hi" \
    -v r2="$static_ratio" -v l2="$static_lo" -v h2="$static_hi" \
    -v zb="$zb" -v wb="$wb" -v r3="$big_ratio" -v l3="$big_lo" -v h3="$big_hi" -v mb="$size_big" \
    -v rl="$rb2" -v r6="$floor_ratio" -v l6="$floor_lo" -v h6="$floor_hi" \
    -v zm="$zm" -v cm="$cm" -v r4="$many_ratio" -v l4="$many_lo" -v h4="$many_hi" \
    -v zu="$zu" -v cu="$cu" -v r5="$up_ratio" -v l5="$up_lo" -v h5="$up_hi" \
    -v zi="$zi" -v pi="$pi" -v r7="$ical_ratio" -v l7="$ical_lo" -v h7="$ical_hi" \
    -v vk="$vcard_kib" -v vi="$vcard_input_kib" -v ek="$export_kib" \
    -v rb="$rss_big" -v rm="$rss_many" 'BEGIN {
  missed = 0
  printf "%-52s %9s %9s %6s %13s %6s\n", "", "ZORV", "reference", "ratio", "spread", "goal"
  row("start-up: -F26101997 vs one-line C program", zs * 1000, hs * 1000, "ms", r1, l1, h1, 1.0)
  row("start-up vs the same program, static PIE", zs * 1000, ss * 1000, "ms", r2, l2, h2, 1.05)
  row("datebook: " mb " MB, 1,000,000 records vs wc -l", zb * 1000, wb * 1000, "ms", r3, l3, h3, 1.0)
  row("datebook vs a bare 128 KiB read() loop (floor)", zb * 1000, rl * 1000, "ms", r6, l6, h6, 0)
  # The library goals are what the reader measured before it opened each
  # file by its name in the listed directory, listed only the datebooks and
  # sorted the names folded once: 0.33 (0.326 to 0.337 over three runs of
  # bench/compare.c against cat) and 1,056 KiB.
  row("library: 3,000 files, 2,250 read vs cat of them", zm * 1000, cm * 1000, "ms", r4, l4, h4, 0.33)
  row("zorvbook upcoming --days 365 vs check, 100,000 records", zu * 1000, cu * 1000, "ms", r5, l5, h5, 1.5)
  row("zorvbook import, 100,000 yearly events vs python3-icalendar", zi * 1000, pi * 1000, "ms", r7, l7, h7, 0.2)
  row("peak memory, import of 1,000,000 vCards vs the input", vk, vi, "KiB", vk / vi, vk / vi, vk / vi, 3.0)
  row("peak memory, export of 1,000,000 records vs 64 MiB", ek, 65536, "KiB", ek / 65536, ek / 65536, ek / 65536, 1.0)
  row("peak memory, 45 MB datebook vs 1,024 KiB", rb, 1024, "KiB", rb / 1024, rb / 1024, rb / 1024, 1.0)
  row("peak memory, 3,000-file library vs 1,056 KiB", rm, 1056, "KiB", rm / 1056, rm / 1056, rm / 1056, 1.0)
  if (missed) { printf "\n%d goal(s) MISSED\n", missed; exit 1 }
  print "\nevery goal met"
}
function row(name, a, b, unit, r, lo, hi, goal) {
  verdict = goal == 0 ? "" : (r <= goal ? "met" : "MISSED: " name)
  if (goal != 0 && r > goal) missed++
  printf "%-52s %7.2f%-2s %7.2f%-2s %6.3f %6.3f-%-6.3f %6s %s\n", name, a, unit == "ms" ? "ms" : "K", b, unit == "ms" ? "ms" : "K", r, lo, hi, goal == 0 ? "-" : sprintf("%.2f", goal), verdict
}'
