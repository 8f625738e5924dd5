#!/usr/bin/env bash
# A build folder reused with SOURCE_DATE_EPOCH set gives the same ZORV as a
# clean one: what shows the build's date is compiled again when it changes.
# Usage: check_reproducible.sh SOURCE
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_reproducible: $*" >&2; exit 1; }
build() {  # build FOLDER [SOURCE_DATE_EPOCH]
  env ${2:+SOURCE_DATE_EPOCH=$2} cmake -S "$source" -B "$1" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF > /dev/null
  env ${2:+SOURCE_DATE_EPOCH=$2} cmake --build "$1" -j "$(nproc)" --target ZORV > /dev/null
}
(unset SOURCE_DATE_EPOCH; build "$work/reused")
build "$work/reused" 1766188800
build "$work/clean" 1766188800
cmp -s "$work/reused/ZORV" "$work/clean/ZORV" || fail "the reused build folder gives another ZORV"
"$work/clean/ZORV" -i | grep -q "Compiled on Dec 20 2025" || fail "ZORV -i does not show SOURCE_DATE_EPOCH"
echo "a reused build folder gives the same ZORV as a clean one"
