#!/bin/sh
# The Debian package end to end: built the Debian way (dpkg-buildpackage)
# from the tree as it is, checked by lintian, installed with apt-get, its
# demo started from the menu entry's command under Xvfb with openbox and
# closed through the window manager, its hack started and ended by the real
# xscreensaver, then purged. Part of the test command;
# the package and the build log stay in build/paquet/.
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/xvfb.sh
root=""
[ "$(id -u)" -eq 0 ] || root="sudo"
installe() { dpkg-query -W -f='${Status}' feu 2>/dev/null | grep -q "install ok installed"; }
if installe; then
    echo "FAIL: a feu package is installed already, and this test installs and purges its own."
    echo "Remove it first: apt-get purge feu"
    exit 1
fi

paquet="$PWD/build/paquet"
tmp=$(mktemp -d)
demo=""
gestionnaire=""
le_notre=0
# Runs to its end whatever failed before it.
fin() {
    set +e
    if [ -n "$demo" ]; then kill -9 "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; fi
    if [ -n "$gestionnaire" ]; then kill "$gestionnaire" 2>/dev/null; wait "$gestionnaire" 2>/dev/null; fi
    xvfb_arrete
    [ "$le_notre" -eq 1 ] && installe && $root apt-get purge -y -q feu >/dev/null
    rm -rf "$tmp"
}
trap fin EXIT
trap 'exit 1' INT TERM HUP
# lintian leaves its databases in the temporary folder: let it be ours.
export TMPDIR="$tmp"

# The tree as it is, committed or not, less the builds.
rm -rf "$paquet"
mkdir -p "$paquet/feu"
tar --exclude-vcs --exclude=./build --exclude='./obj-*' --exclude=./debian/feu --exclude=./debian/feu-dbgsym \
    --exclude=./debian/.debhelper --exclude=./debian/files --exclude='./debian/*.substvars' \
    --exclude=./debian/debhelper-build-stamp -cf - . | tar -xf - -C "$paquet/feu"
debut=$(date +%s)
if ! (cd "$paquet/feu" && dpkg-buildpackage -b -us -uc) >"$paquet/construction.log" 2>&1; then
    tail -n 40 "$paquet/construction.log"
    echo "FAIL: dpkg-buildpackage failed; the whole log is in $paquet/construction.log"
    exit 1
fi
deb=$(ls "$paquet"/feu_*_"$(dpkg --print-architecture)".deb)
echo "built $(basename "$deb") in $(( $(date +%s) - debut )) s, $(wc -c <"$deb") bytes${DEB_BUILD_OPTIONS:+, with DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS}"

echo "lintian:"
lintian --fail-on error,warning "$paquet"/feu_*.changes
echo "lintian: no error, no warning"

$root apt-get install -y -q "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; echo "FAIL: apt-get install"; exit 1; }
le_notre=1
entree=/usr/share/applications/org.example.feu.desktop
commande=$(sed -n 's/^Exec=//p' "$entree")
[ "$(command -v "$commande")" = /usr/bin/feu ] || { echo "FAIL: '$commande' is not the installed /usr/bin/feu"; exit 1; }

xvfb_demarre 24
# A window mapped while openbox is still starting can be lost to it; what it
# runs once started is the sign that it is ready.
openbox --sm-disable --startup "touch $tmp/pret" >/dev/null 2>&1 &
gestionnaire=$!
for _ in $(seq 200); do [ -e "$tmp/pret" ] && break; sleep 0.1; done
[ -e "$tmp/pret" ] || { echo "FAIL: openbox did not finish starting within 20 s"; exit 1; }

"$commande" >"$tmp/demo.log" 2>&1 &
demo=$!
fenetre=$(timeout 10 xdotool search --sync --onlyvisible --class '^Feu$' | head -n 1) || {
    cat "$tmp/demo.log"
    echo "FAIL: the installed demo showed no window within 10 s"
    exit 1
}
sleep 0.3
t0=$(date +%s%N)
wmctrl -i -c "$fenetre"
for _ in $(seq 100); do vivant "$demo" || break; sleep 0.01; done
if vivant "$demo"; then
    echo "FAIL: still running a second after the window manager closed it"
    exit 1
fi
statut=0
wait "$demo" || statut=$?
demo=""
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$statut" -eq 0 ] || { cat "$tmp/demo.log"; echo "FAIL: closed, the installed demo ended with status $statut"; exit 1; }
echo "the installed demo, closed by openbox: status 0 after $ms ms"

# The installed hack, as a user turns it on: its name in ~/.xscreensaver,
# found where xscreensaver looks for hacks, started when the screen blanks
# and ended when it unblanks. xscreensaver runs no hack as root.
hack=/usr/libexec/xscreensaver/feu-veille
[ -x "$hack" ] && [ -f /usr/share/xscreensaver/config/feu-veille.xml ] ||
    { echo "FAIL: the hack or its settings are not installed"; exit 1; }
maison=$tmp/maison
mkdir -p "$maison"
chmod 755 "$tmp"
printf 'mode: one\nselected: 0\nfade: False\nunfade: False\nlock: False\nsplash: False\nprograms: feu-veille --root\n' \
    >"$maison/.xscreensaver"
lui=""
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$maison"
    lui="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
commande_xs() { HOME=$maison $lui "$@"; }
commande_xs xscreensaver -no-splash -verbose >"$maison/journal" 2>&1 &
demo=$!
hacks() {
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$hack" ] && echo "${p#/proc/}"
    done
}
for _ in $(seq 600); do commande_xs xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.1; done
commande_xs xscreensaver-command -activate >/dev/null 2>&1 || {
    cat "$maison/journal"; echo "FAIL: xscreensaver did not start"; exit 1; }
for _ in $(seq 600); do [ -n "$(hacks)" ] && break; sleep 0.1; done
[ -n "$(hacks)" ] || { cat "$maison/journal"; echo "FAIL: xscreensaver started no installed feu-veille"; exit 1; }
commande_xs xscreensaver-command -deactivate >/dev/null
for _ in $(seq 600); do [ -z "$(hacks)" ] && break; sleep 0.1; done
[ -z "$(hacks)" ] || { echo "FAIL: the installed hack still runs after -deactivate"; exit 1; }
kill "$demo" && wait "$demo" 2>/dev/null || :
demo=""
echo "the installed feu-veille, started by xscreensaver and ended by it"

$root apt-get purge -y -q feu >/dev/null
le_notre=0
[ ! -e /usr/bin/feu ] && [ ! -e "$entree" ] && [ ! -e "$hack" ] || { echo "FAIL: files left after the purge"; exit 1; }
echo "PASS: built, lintian-clean, installed, run, closed, its hack run by xscreensaver, and purged"
