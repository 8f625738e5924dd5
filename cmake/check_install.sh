#!/usr/bin/env bash
# Installs a build into a temporary prefix, twice (with and without
# DESTDIR), checks what it holds and that the installed programs run, and
# that uninstalling from the manifest takes all of it away again.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

p=$work/prefix
# A folder that is there before the install, and must stay.
mkdir -p "$p/share/man"
rm -f "$build/install_dirs.txt"
"$(dirname "$0")/install.sh" "$build" "$p" >/dev/null
for f in bin/ZORV bin/zorvbook share/man/man1/ZORV.1.gz share/man/man1/zorvbook.1.gz \
         share/doc/zorv/ZORV.DOC share/doc/zorv/README.md share/doc/zorv/copyright \
         share/zorv/library/family.own share/zorv/library/world.all share/zorv/library/holidays.Dec \
         share/bash-completion/completions/ZORV share/bash-completion/completions/zorv \
         share/bash-completion/completions/zorvbook share/zsh/site-functions/_zorv \
         share/zsh/site-functions/_zorvbook; do
  [ -f "$p/$f" ] || fail "missing $f"
done
[ -x "$p/bin/ZORV" ] || fail "bin/ZORV is not executable"
[ "$(readlink "$p/bin/zorv")" = ZORV ] || fail "bin/zorv is not a link to ZORV"
grep -qx "$p/bin/zorv" "$build/install_manifest.txt" || fail "the manifest does not list bin/zorv"

out=$("$p/bin/zorv" -F26101997 "-libdir=$p/share/zorv/library")
grep -q '^In 1952 Jane Doe$' <<<"$out" || fail "the installed ZORV did not show the sample library"
grep -q "^That's all for TODAY.$" <<<"$out" || fail "the installed ZORV did not finish"
"$p/bin/zorvbook" check "$p/share/zorv/library" >/dev/null 2>&1 || fail "the installed zorvbook finds errors in the sample library"

# Uninstalling from the manifest leaves no file behind, and takes away the
# folders the install made, but not one that was there before.
"$(dirname "$0")/uninstall.sh" "$build/install_manifest.txt" >/dev/null
left=$(find "$p" -mindepth 1 -not -path "$p/share" -not -path "$p/share/man")
[ -z "$left" ] || fail "left after uninstalling: $left"
[ -d "$p/share/man" ] || fail "uninstalling took away share/man, which was there before"
[ ! -e "$build/install_dirs.txt" ] || fail "install_dirs.txt is left"

# DESTDIR: everything under it, nothing elsewhere.
mkdir "$work/dest"
DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/zorv-check >/dev/null
[ ! -e /opt/zorv-check ] || fail "wrote outside DESTDIR"
[ -x "$work/dest/opt/zorv-check/bin/ZORV" ] || fail "DESTDIR install lacks bin/ZORV"
[ "$(readlink "$work/dest/opt/zorv-check/bin/zorv")" = ZORV ] || fail "DESTDIR install lacks bin/zorv"
unexpected=$(cd "$work/dest" && find . -mindepth 1 -not -path './opt' -not -path './opt/zorv-check*')
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

# The manual pages render without warnings, where man is installed.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for page in ZORV.1.gz zorvbook.1.gz; do
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man -l "$p/share/man/man1/$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man -l warns on $page: $warnings"
  fi
  if command -v groff >/dev/null 2>&1; then
    warnings=$(zcat "$p/share/man/man1/$page" | groff -man -ww -z 2>&1 || true)
    [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  fi
done
echo "install tree complete"
