#!/bin/sh
# What the start of the static ZORV relocates (its RELRO segment) fits in
# four pages: each page more is one more page written at every start.
# Tables of names are arrays of characters, not of pointers, for this.
# usage: check_relocated_pages.sh ZORV
set -eu
size=$(readelf -lW "$1" | awk '$1 == "GNU_RELRO" { print $6 }')
if [ -z "$size" ]; then
  echo "check_relocated_pages: $1 has no RELRO segment"
  exit 1
fi
if [ $((size)) -gt 16384 ]; then
  echo "check_relocated_pages: $1 relocates $((size)) bytes at start, more than four pages"
  exit 1
fi
