#!/bin/sh
# The Debian package for arm64 end to end, as scripts/arm64.sh makes it:
# built against the arm64 tree, its tests run under qemu (less those that
# FEU_PAQUET_SAUF names, which the test tree runs on arm64), its programs
# aarch64 ELF; and the system as it was: the same foreign architectures
# for dpkg, the same arm64 packages installed (none). Part of the test
# command; the package and the logs stay in build/arm64/.
set -eu
cd "$(dirname "$0")/../.."

systeme() {
    echo "foreign architectures: $(dpkg --print-foreign-architectures | tr '\n' ' ')"
    dpkg-query -W -f '${binary:Package} ${Version}\n' | grep ':arm64 ' || :
}
avant=$(systeme)
sh scripts/arm64.sh || { echo "FAIL: scripts/arm64.sh failed"; exit 1; }
apres=$(systeme)
if [ "$avant" != "$apres" ]; then
    printf 'before:\n%s\nafter:\n%s\n' "$avant" "$apres"
    echo "FAIL: the system's dpkg architectures or arm64 packages changed"
    exit 1
fi
for f in build/arm64/feu_*_arm64.deb build/arm64/feu-dbgsym_*_arm64.deb; do
    [ -e "$f" ] || { echo "FAIL: no $f"; exit 1; }
    [ "$(dpkg-deb -f "$f" Architecture)" = arm64 ] || { echo "FAIL: $f is not for arm64"; exit 1; }
done
echo "PASS: built for arm64, its tests passed under qemu; $avant, as before"
