#!/usr/bin/env bash
# Installs, with apt-get, only the build and test dependencies that are missing. Safe to run again.
# The package names are Debian 12's (bookworm). Run as root, or as a user that sudo lets run apt-get:
# nothing is asked but sudo's password (and, without a terminal, not even that: sudo must then let the
# user in without one).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache lld gdb clang-format
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-websockets-dev qt6-charts-dev
  qt6-multimedia-dev qt6-pdf-dev qt6-svg-dev qt6-httpserver-dev qt6-tools-dev qt6-l10n-tools
  qt6-qpa-plugins qcoro-qt6-dev libboost-json1.81-dev libsqlite3-dev libzip-dev libfontconfig-dev
  qtkeychain-qt6-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-dejavu-core fonts-noto-color-emoji unicode-data xvfb xauth
  # The co_await check reads the sources through libclang.
  python3-clang-14 libclang1-14
  # The runs on machines of other languages (scripts/with-locale.sh) compile their locales from its sources.
  locales
  # The program's start test on Wayland: a headless compositor and the toolkit's Wayland plugin.
  weston qt6-wayland
  # The credential store tests: a private session bus with gnome-keyring's Secret Service, reached
  # through libsecret (which QtKeychain loads at run time) and read back with secret-tool.
  dbus gnome-keyring libsecret-1-0 libsecret-tools
  # The real-program walk's screen reader: the accessibility bus (at-spi-bus-launcher); the walk runs in
  # a network of its own (ip, unshare).
  at-spi2-core iproute2 util-linux
  # The paint tests' fonts, chosen file by file by a font configuration of their own: Noto Sans for
  # Arabic, Hebrew, Devanagari, Tamil, symbols and CJK, Noto Serif Tibetan, Symbola, FreeSans,
  # Liberation Sans, Tibetan Machine and the colour emoji.
  fonts-noto-core fonts-noto-cjk fonts-symbola fonts-freefont-ttf fonts-liberation2 fonts-tibetan-machine
)
# The Windows host's cross build and its tests under Wine; on unless QUENRIDGE_WINDOWS=0.
if [ "${QUENRIDGE_WINDOWS:-1}" != 0 ]; then
  packages+=(g++-mingw-w64-x86-64 wine64 wine)
fi
# Extra packages asked for by the environment.
read -r -a extra <<< "${QUENRIDGE_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! command -v apt-get > /dev/null; then
  echo "setup-deps: no apt-get here; the set-up knows Debian 12. Install these (Debian 12 names) or their" \
    "equivalents, then run again: ${missing[*]}" >&2
  exit 1
fi
# shellcheck disable=SC1091
if [ -r /etc/os-release ] && ! (. /etc/os-release && [ "${ID:-}" = debian ] && [ "${VERSION_ID:-}" = 12 ]); then
  echo "setup-deps: the package names are Debian 12's; this system is $(. /etc/os-release && echo "${PRETTY_NAME:-another}")," \
    "where some may differ or be missing" >&2
fi

echo "setup-deps: installing ${missing[*]}"
as_root=(env)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "setup-deps: installing needs root: run this as root, or install sudo and give this user the right" \
      "to run apt-get" >&2
    exit 1
  fi
  # sudo keeps no variable of the caller's: the non-interactive setting goes through env. Without a
  # terminal nothing could answer a password prompt: sudo -n fails at once instead of waiting.
  as_root=(sudo)
  [ -t 0 ] || as_root+=(-n)
  as_root+=(env)
fi
apt=("${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Dpkg::Options::=--force-confdef
  -o Dpkg::Options::=--force-confold)
if ! "${apt[@]}" -qq update; then
  echo "setup-deps: apt-get update failed (as root, or through sudo with the right to run apt-get)" >&2
  exit 1
fi
"${apt[@]}" -qq install --no-install-recommends "${missing[@]}"
