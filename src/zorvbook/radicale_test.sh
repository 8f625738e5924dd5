#!/usr/bin/env bash
# zorvbook import --sync against a real contacts server: Radicale on
# 127.0.0.1, followed with vdirsyncer, as the README shows it. Contacts are
# put on the server, synced to a folder, imported; then one is changed and
# one deleted on the server, and the next sync and import change one record
# and remove one. ZORV shows each on its day. The server is stopped, whatever
# happens, within a bounded time.
#
# Usage: radicale_test.sh ZORV ZORVBOOK
# Exits 77 (skipped) when Debian's radicale, vdirsyncer or curl is missing.
set -euo pipefail
zorv=$1
zorvbook=$2
radicale=/usr/bin/radicale
vdirsyncer=/usr/bin/vdirsyncer
python=/usr/bin/python3
for tool in "$radicale" "$vdirsyncer" "$python" "$(command -v curl || echo curl)"; do
  if [ ! -x "$tool" ]; then
    echo "skipped: $tool is missing (Debian's radicale, vdirsyncer and curl)"
    exit 77
  fi
done

work=$(mktemp -d)
server=""
stop() {
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "radicale test: $*" >&2
  [ -f "$work/radicale.log" ] && tail -n 20 "$work/radicale.log" >&2
  exit 1
}

port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port/test"
mkdir -p "$work/storage" "$work/contacts" "$work/status" "$work/cal"
# No system configuration: anyone may log in, as the user the URL names.
"$radicale" --config "" --server-hosts "127.0.0.1:$port" \
  --storage-filesystem-folder "$work/storage" --auth-type none > "$work/radicale.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  kill -0 "$server" 2>/dev/null || fail "radicale did not start"
  sleep 0.1
done

dav() {  # dav METHOD PATH [curl options...]
  local method=$1 path=$2
  shift 2
  local code
  code=$(curl -s -m 10 -u test:secret -o /dev/null -w '%{http_code}' -X "$method" "$@" "$base/$path")
  case $code in 2??) ;; *) fail "$method $path: HTTP $code" ;; esac
}
card() {  # card UID NAME BDAY
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:%s\r\nBDAY:%s\r\nEND:VCARD\r\n' "$1" "$2" "$3" \
    > "$work/$1.vcf"
  dav PUT "contacts/$1.vcf" -H 'Content-Type: text/vcard' --data-binary "@$work/$1.vcf"
}
dav MKCOL contacts/ -H 'Content-Type: application/xml' --data '<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:CR="urn:ietf:params:xml:ns:carddav"><set><prop>
<resourcetype><collection/><CR:addressbook/></resourcetype><displayname>Contacts</displayname>
</prop></set></mkcol>'
card alice "Alice Liddell" 1980-04-15
card bob "Bob Cratchit" 1975-06-01
card carol "Carol Singer" 1990-12-24

cat > "$work/vdirsyncer.conf" <<EOF
[general]
status_path = "$work/status/"

[pair contacts]
a = "local"
b = "server"
collections = ["from b"]

[storage local]
type = "filesystem"
path = "$work/contacts/"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "$base/"
username = "test"
password = "secret"
EOF
sync() {
  timeout 60 "$vdirsyncer" -c "$work/vdirsyncer.conf" sync > "$work/sync.log" 2>&1 ||
    fail "vdirsyncer sync: $(tail -n 5 "$work/sync.log")"
}
# discover asks before it makes the local collection. (yes ends on a closed
# pipe, which is no failure.)
{ yes || true; } | timeout 60 "$vdirsyncer" -c "$work/vdirsyncer.conf" discover > "$work/discover.log" 2>&1 ||
  fail "vdirsyncer discover: $(tail -n 5 "$work/discover.log")"
sync

book="$work/cal/contacts.own"
import() {
  timeout 30 "$zorvbook" import --sync "$book" "$work/contacts/" > "$work/import.out" 2> "$work/import.err" ||
    fail "import --sync: $(cat "$work/import.err")"
}
# What ZORV shows on a day of 2027, its calendar lines off.
shows() {  # shows DDMM
  timeout 10 "$zorv" "-F${1}2027" -cd -cf -cg -ci -cj -cl -cm "-libdir=$work/cal"
}
expect_shown() {  # expect_shown DDMM TEXT
  shows "$1" | grep -qxF "$2" || fail "on $1 ZORV does not show '$2':
$(shows "$1")"
}
expect_not_shown() {  # expect_not_shown DDMM TEXT
  if shows "$1" | grep -qF "$2"; then fail "on $1 ZORV still shows '$2'"; fi
}

import
[ "$(grep -c '^added: ' "$work/import.out")" = 3 ] || fail "the first sync added: $(cat "$work/import.out")"
expect_shown 1504 "In 1980 Alice Liddell"
expect_shown 0106 "In 1975 Bob Cratchit"
expect_shown 2412 "In 1990 Carol Singer"

# On the server: Alice's birthday corrected, Bob deleted.
card alice "Alice Liddell" 1980-04-17
dav DELETE contacts/bob.vcf
sync
import
[ "$(grep -c '^changed: ' "$work/import.out")" = 1 ] || fail "not one change: $(cat "$work/import.out")"
[ "$(grep -c '^removed: ' "$work/import.out")" = 1 ] || fail "not one removal: $(cat "$work/import.out")"
grep -qxF "removed: B06011975 Bob Cratchit" "$work/import.out" || fail "Bob was not removed"
[ "$(grep -c '^added: ' "$work/import.out")" = 0 ] || fail "the second sync added: $(cat "$work/import.out")"
expect_not_shown 1504 "Alice Liddell"
expect_shown 1704 "In 1980 Alice Liddell"
expect_not_shown 0106 "Bob Cratchit"
expect_shown 2412 "In 1990 Carol Singer"

# Nothing changed on the server: the datebook is left as it was.
before=$(cksum < "$book")
sync
import
[ "$(cksum < "$book")" = "$before" ] || fail "a sync with nothing new changed the datebook"
echo "the datebook follows the contacts server"
