#!/usr/bin/env bash
# Runs a command on a machine of another language: every locale variable set to LOCALE (as tr_TR.UTF-8,
# de_DE.UTF-8, C.UTF-8).
#   bash scripts/with-locale.sh LOCALE COMMAND [ARGUMENT...]
# A locale other than C is compiled once from the sources of Debian's `locales` package (installed by
# scripts/setup-deps.sh) into a folder of its own (QUENRIDGE_LOCALE_DIR, default build/locales) and
# found there through LOCPATH: no root needed, and the system's locales are left as they are.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LOCALE COMMAND [ARGUMENT...]" >&2; exit 2; }
locale=$1
shift
unset LANGUAGE
case "$locale" in
  C | C.* | POSIX) exec env LANG="$locale" LC_ALL="$locale" "$@" ;;
esac
dir=${QUENRIDGE_LOCALE_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/locales}
if [ ! -d "$dir/$locale" ]; then
  name=${locale%%.*}
  charset=${locale#*.}
  [ "$charset" != "$locale" ] || charset=UTF-8
  if [ ! -f "/usr/share/i18n/locales/$name" ]; then
    echo "with-locale: no source for the locale $name: install the locales package (bash scripts/setup-deps.sh)" >&2
    exit 1
  fi
  mkdir -p "$dir"
  made=$(mktemp -d "$dir/.making.XXXXXX")
  # localedef warns of harmless gaps in some sources (and then exits 1); -c writes the locale anyway.
  localedef -c -i "$name" -f "$charset" "$made/$locale" > /dev/null 2>&1 || true
  if [ ! -f "$made/$locale/LC_CTYPE" ]; then
    rm -rf "$made"
    echo "with-locale: localedef could not make $locale" >&2
    exit 1
  fi
  mv -T "$made/$locale" "$dir/$locale" 2> /dev/null || true
  rm -rf "$made"
fi
exec env LOCPATH="$dir" LANG="$locale" LC_ALL="$locale" "$@"
