#!/bin/sh
# Makes the demo's icons from a real frame of the fire (frame 40 of the
# pinned seed, the burst at its tallest): the window's icon, an XPM built
# into the demo (src/icone.xpm), and the desktop's PNGs in the usual hicolor
# sizes (data/icons/). The results are committed; run this again only to
# change them.
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/prologue.sh

sh scripts/illustrations/capture.sh 40 "$tmp/image.png"
# The burst and its trails, square.
convert "$tmp/image.png" -crop 256x256+272+222 +repage "$tmp/carre.png"
for n in 16 22 24 32 48 64 128 256; do
    mkdir -p "data/icons/hicolor/${n}x$n/apps"
    convert "$tmp/carre.png" -resize "${n}x$n" -strip "data/icons/hicolor/${n}x$n/apps/feu.png"
done
# The library hands the XPM to Xlib as it is: few colours keep it small.
convert "$tmp/carre.png" -resize 48x48 -colors 48 "$tmp/icone.xpm"
sed "s/^static .*\[\] = {/static const char *const icone_xpm[] = {/" "$tmp/icone.xpm" >src/icone.xpm
grep -q 'icone_xpm\[\]' src/icone.xpm
echo "src/icone.xpm and data/icons/: made from frame 40"
