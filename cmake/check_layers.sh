#!/usr/bin/env bash
# Every include of the programs' own headers runs down the stack:
#
#   driver                                  zorvbook
#                         agenda  checker  exchange  writing
#                                    book
#   calendars                datebook
#                       settings
#                         date            platform
#
# A folder may include its own headers and those of the folders below it
# that it stands on. The units of zorvbook's library (book, agenda, checker,
# exchange, writing) never print and never choose an exit status: only the
# commands in zorvbook/ do. Tests may include anything; src/testing/ holds
# the helpers the tests share, the top layer of the tests, which no program
# code includes.
set -euo pipefail
cd "$1/src"

allowed() {  # the folders a folder may include from
  case $1 in
    platform) echo "platform" ;;
    date) echo "date" ;;
    settings) echo "settings date" ;;
    calendars) echo "calendars settings date platform" ;;
    datebook) echo "datebook settings date platform" ;;
    driver) echo "driver calendars datebook settings date platform" ;;
    book) echo "book datebook settings date platform" ;;
    agenda | checker | exchange | writing) echo "$1 book datebook settings date platform" ;;
    zorvbook) echo "zorvbook agenda checker exchange writing book datebook settings date platform" ;;
    *) echo "" ;;
  esac
}

status=0
for file in $(find . -name '*.h' -o -name '*.cc' | grep -v '_test\.cc$' | grep -v '^./testing/' | sort); do
  folder=$(echo "$file" | cut -d/ -f2)
  [ "$folder" = "${file#./}" ] && continue  # a file at the top, such as version.h.in
  if [ -z "$(allowed "$folder")" ]; then
    echo "$file: the folder $folder has no place in the stack (cmake/check_layers.sh)" >&2
    status=1
    continue
  fi
  while read -r included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # version.h, generated at the top
    if ! grep -qw "$target" <<<"$(allowed "$folder")"; then
      echo "$file includes $included: $folder may not include $target" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done

# zorvbook's library: no output stream, no printing, no exit.
for file in $(find book agenda checker exchange writing -name '*.h' -o -name '*.cc' | grep -v '_test\.cc$' | sort); do
  if grep -nE '\b(stdout|stderr|std::cout|std::cerr|printf|fprintf|puts|fputs|fwrite|exit|_exit|abort)\s*\(|\b(stdout|stderr)\b' "$file" |
     grep -vE '^\s*[0-9]+:\s*//' | grep -vE 'snprintf|vsnprintf' >&2; then
    echo "$file: zorvbook's library prints or ends the process; only its commands may" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "every include runs down the stack, and zorvbook's library prints nothing"
exit $status
