#!/usr/bin/env bash
# The README's list of what the build and the tests need names every
# package .ci/run installs when it is missing, so that a machine set up
# from the README runs make test as CI does.
set -euo pipefail
cd "$1"
needs=$(sed -n '1,/^`.ci\/run` installs/p' README.md)
status=0
for package in $(grep -o 'missing+=([a-z0-9.+-]*)' .ci/run | sed 's/missing+=(\(.*\))/\1/' | sort -u); do
  if ! grep -q "\`$package\`" <<<"$needs"; then
    echo "README.md does not name $package, which .ci/run installs" >&2
    status=1
  fi
done
exit $status
