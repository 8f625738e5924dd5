#!/usr/bin/env bash
# Builds the Debian package of a build tree into a temporary folder,
# unpacks it there (never into the system), checks its fields and its files,
# and runs the unpacked ZORV and zorvbook on the unpacked sample library.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null 2>&1 || { echo "no dpkg-deb: not checked"; exit 0; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/out/zorv_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zorv ] || fail "package name $(field Package)"
[ "$(field Section)" = utils ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
grep -q 'libical' <<<"$(field Depends)" || fail "dependencies not computed: $(field Depends)"

dpkg-deb -x "$deb" "$work/root"
expected="./usr/bin/ZORV
./usr/bin/zorv
./usr/bin/zorvbook
./usr/share/bash-completion/completions/ZORV
./usr/share/bash-completion/completions/zorv
./usr/share/bash-completion/completions/zorvbook
./usr/share/doc/zorv/README.md
./usr/share/doc/zorv/ZORV.DOC
./usr/share/doc/zorv/changelog.gz
./usr/share/doc/zorv/copyright
./usr/share/man/man1/ZORV.1.gz
./usr/share/man/man1/zorv.1.gz
./usr/share/man/man1/zorvbook.1.gz
$(cd "$(dirname "$0")/../examples/library" && ls | sed 's|^|./usr/share/zorv/library/|')
./usr/share/zsh/site-functions/_zorv
./usr/share/zsh/site-functions/_zorvbook"
files=$(cd "$work/root" && find . \( -type f -o -type l \) | sort)
[ "$files" = "$(sort <<<"$expected")" ] || fail "files differ:
$(diff <(sort <<<"$expected") <(echo "$files"))"
[ "$(readlink "$work/root/usr/bin/zorv")" = ZORV ] || fail "zorv is not a link to ZORV"

library=$work/root/usr/share/zorv/library
out=$("$work/root/usr/bin/zorv" -F26101997 "-libdir=$library")
grep -q '^In 1952 Jane Doe$' <<<"$out" || fail "the unpacked ZORV did not show the sample library"
"$work/root/usr/bin/zorvbook" check "$library" >/dev/null 2>&1 || fail "the unpacked zorvbook finds errors"
tsv=$("$work/root/usr/bin/zorvbook" upcoming --from 1997-10-26 --days 1 --format tsv "$library")
grep -q $'^1997-10-26\tbirthday\t1952\tJane Doe$' <<<"$tsv" || fail "the unpacked zorvbook upcoming: $tsv"
echo "package complete: $(basename "$deb")"
