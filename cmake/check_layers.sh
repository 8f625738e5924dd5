#!/usr/bin/env bash
# Every include of the program's own headers runs down the stack:
#   driver, zorvbook -> calendars, datebook -> records -> date; platform
# Tests and the test helpers may include anything.
set -euo pipefail
cd "$1/src"

allowed() {  # the folders a folder may include from
  case $1 in
    platform) echo "platform" ;;
    date) echo "date" ;;
    records) echo "records date" ;;
    calendars) echo "calendars records date platform" ;;
    datebook) echo "datebook records date platform" ;;
    driver) echo "driver calendars datebook records date platform" ;;
    zorvbook) echo "zorvbook datebook records date platform" ;;
    *) echo "" ;;
  esac
}

status=0
for file in $(find . -name '*.h' -o -name '*.cc' | grep -v '_test\.cc$' | grep -v '^./testing/' | sort); do
  folder=$(echo "$file" | cut -d/ -f2)
  [ "$folder" = "${file#./}" ] && continue  # a file at the top, such as version.h.in
  while read -r included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # version.h, generated at the top
    if ! grep -qw "$target" <<<"$(allowed "$folder")"; then
      echo "$file includes $included: $folder may not include $target" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done
[ $status -eq 0 ] && echo "every include runs down the stack"
exit $status
