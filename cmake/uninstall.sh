#!/usr/bin/env bash
# Removes what an install put in place, from its install manifest, and then
# the folders of ZORV's own that are left empty.
set -euo pipefail
manifest=$1
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file" && echo "removed $file"
  fi
done < "$manifest"
while IFS= read -r file || [ -n "$file" ]; do
  dir=$(dirname -- "$file")
  case $dir in
    */zorv/library | */zorv | */doc/zorv) rmdir -- "$dir" 2>/dev/null || true ;;
  esac
done < <(sort -r "$manifest")
for dir in $(sed -n 's|/zorv/library/.*|/zorv|p' "$manifest" | sort -u); do rmdir -- "$dir" 2>/dev/null || true; done
