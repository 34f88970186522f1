#!/bin/sh
# Installs the Debian packages that are missing: those to build and run the
# demo, with --web those to build the web page, with --windows those that
# build the demo for Windows, and with --tests those of the test suite too
# (the web page's and Wine included); with --arm64 those that build the demo
# for 64-bit ARM, its Debian package and run them under qemu.
set -eu

paquets="cmake g++ make pkg-config liballegro4-dev libgif-dev libx11-dev libxext-dev"
if [ "${1:-}" = "--web" ]; then
    # dpkg-dev: dpkg-source, which unpacks giflib's source for Save's writer.
    paquets="cmake make emscripten dpkg-dev"
fi
if [ "${1:-}" = "--windows" ]; then
    # The cross compiler; patch for Allegro's source; icotool for the icon;
    # Allegro's Debian package for its copyright file, which the zip's
    # notices quote.
    paquets="cmake make g++-mingw-w64-x86-64-win32 patch icoutils zip unzip liballegro4.4"
fi
if [ "${1:-}" = "--arm64" ]; then
    # The arm64 libraries themselves are fetched by scripts/arm64.sh, and
    # not installed.
    paquets="cmake make pkg-config g++-aarch64-linux-gnu qemu-user dpkg-dev debhelper"
fi
if [ "${1:-}" = "--tests" ]; then
    paquets="$paquets libgtest-dev libbenchmark-dev libx11-dev xvfb xdotool valgrind x11-apps g++-aarch64-linux-gnu qemu-user"
    # The desktop: a window manager, the validators, and the Debian package.
    paquets="$paquets openbox wmctrl desktop-file-utils appstream man-db groff-base build-essential debhelper dpkg-dev lintian"
    # The web page, and the engines its tests drive: Chromium, Firefox and
    # WebKitGTK, through its WebDriver. A node from elsewhere will do, with
    # its own npm; where there is none, Debian's.
    paquets="$paquets emscripten chromium firefox-esr webkit2gtk-driver"
    command -v node >/dev/null || paquets="$paquets nodejs"
    command -v npm >/dev/null || paquets="$paquets npm"
    # The screensaver's tests run the real xscreensaver, and read its
    # settings file.
    paquets="$paquets xscreensaver libxml2-utils"
    # The Windows build's tests run it under Wine.
    paquets="$paquets wine64"
    # The parsers' fuzzers: clang with libFuzzer and the sanitizers' runtime
    # (scripts/charge/fuzz.sh; the test command only replays their corpus).
    paquets="$paquets clang libclang-rt-14-dev"
fi

manquants=""
for p in $paquets; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        manquants="$manquants $p"
done
[ -z "$manquants" ] && exit 0

echo "Installing:$manquants"
root=""
[ "$(id -u)" -eq 0 ] || root="sudo"
$root apt-get -o DPkg::Lock::Timeout=600 update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $root apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $manquants
