#!/usr/bin/env bash
# make uninstall: removes what an install put in place, from its install
# manifest, then the folders the install made (install_dirs.txt beside the
# manifest, written by install.sh) once they are empty; folders that were
# there before, or that hold anything else, stay.
set -euo pipefail
manifest=$1
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file" && echo "removed $file"
  fi
done < "$manifest"
made="$(dirname -- "$manifest")/install_dirs.txt"
if [ -f "$made" ]; then
  # The deepest first, so that a folder is empty when its turn comes.
  awk '{ print gsub("/", "/"), $0 }' "$made" | sort -rn | cut -d' ' -f2- |
    while IFS= read -r dir; do
      [ -d "$dir" ] && rmdir -- "$dir" 2>/dev/null && echo "removed $dir/"
      true
    done
  rm -f -- "$made"
fi
