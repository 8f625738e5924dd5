#!/usr/bin/env bash
# make bench: start-up, a big datebook and peak memory, each as a ratio
# against its goal. Needs hyperfine (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

zorv="$PWD/build/release/ZORV"
work="$PWD/build/bench"
mkdir -p "$work/empty" "$work/big" "$work/small"

if ! command -v hyperfine >/dev/null 2>&1; then
  echo "installing hyperfine"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q hyperfine >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q hyperfine >/dev/null; }
fi

cc -O2 -o "$work/hello" bench/hello.c
cc -O2 -o "$work/peak_rss" bench/peak_rss.c
cc -O2 -o "$work/make_datebook" bench/make_datebook.c
[ -s "$work/big/big.own" ] && [ "$work/big/big.own" -nt bench/make_datebook.c ] || "$work/make_datebook" 1000000 > "$work/big/big.own"
[ -s "$work/small/small.own" ] && [ "$work/small/small.own" -nt bench/make_datebook.c ] || "$work/make_datebook" 100000 > "$work/small/small.own"

# Median in seconds of each command, in order, from hyperfine's CSV export.
medians() {
  local csv="$work/last.csv"
  hyperfine -N --warmup 10 --runs "$1" --export-csv "$csv" "${@:2}" >"$work/hyperfine.log" 2>&1 ||
    { cat "$work/hyperfine.log" >&2; exit 1; }
  awk -F, 'NR > 1 { print $4 }' "$csv"
}

cd "$work/empty"
read -r -d '' zorv_start hello_start < <(medians 300 "$zorv -F26101997" "$work/hello"; printf '\0') || true
cd "$work"
read -r -d '' zorv_big wc_big < <(medians 60 "$zorv -F26101997 -libdir=$work/big" "wc -l $work/big/big.own"; printf '\0') || true

peak() {  # the largest of five runs, KiB
  local most=0 kib
  for _ in 1 2 3 4 5; do
    kib=$("$work/peak_rss" "$zorv" -F26101997 "-libdir=$1")
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
rss_big=$(peak "$work/big")
rss_small=$(peak "$work/small")

size_big=$(du -m "$work/big/big.own" | cut -f1)
echo
echo "ZORV benchmarks (medians; ratio = ZORV / reference, lower is better)"
awk -v zs="$zorv_start" -v hs="$hello_start" -v zb="$zorv_big" -v wb="$wc_big" \
    -v rb="$rss_big" -v rs="$rss_small" -v mb="$size_big" 'BEGIN {
  printf "%-44s %10s %10s %7s %6s %s\n", "", "ZORV", "reference", "ratio", "goal", ""
  r = zs / hs; printf "%-44s %8.2fms %8.2fms %7.2f %6.2f %s\n", "start-up: -F26101997 vs one-line C program", zs * 1000, hs * 1000, r, 1.25, (r <= 1.25 ? "met" : "MISSED")
  r = zb / wb; printf "%-44s %8.2fms %8.2fms %7.2f %6.2f %s\n", "datebook: " mb " MB, 1,000,000 records vs wc -l", zb * 1000, wb * 1000, r, 1.5, (r <= 1.5 ? "met" : "MISSED")
  r = rb / 4096; printf "%-44s %8dKiB %8dKiB %7.2f %6.2f %s\n", "peak memory, 1,000,000 records vs 4 MiB", rb, 4096, r, 1.0, (r <= 1.0 ? "met" : "MISSED")
  r = rs / 4096; printf "%-44s %8dKiB %8dKiB %7.2f %6.2f %s\n", "peak memory, 100,000 records vs 4 MiB", rs, 4096, r, 1.0, (r <= 1.0 ? "met" : "MISSED")
}'
