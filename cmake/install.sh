#!/usr/bin/env bash
# make install: installs a build into PREFIX (under DESTDIR), first noting
# which of the folders it installs into do not exist yet, so that make
# uninstall can take away the folders the install made, once empty.
# Usage: install.sh BUILD PREFIX [DESTDIR]
set -euo pipefail
build=$1
prefix=$2
destdir=${3:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# What the install would make, seen in a staging folder of its own.
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" > /dev/null
made="$build/install_dirs.txt"
touch "$made"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||') | while IFS= read -r dir; do
  [ -d "$destdir$dir" ] || echo "$destdir$dir"
done | sort -u - "$made" > "$made.new"
mv "$made.new" "$made"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"
