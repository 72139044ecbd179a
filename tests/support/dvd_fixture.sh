#!/usr/bin/env bash
# Makes the DVD-Video folder the DVD tests play: DEST/VIDEO_TS.
#
#   first play -> title menu (two buttons drawn by a subpicture: the first,
#   selected at first, plays title 1, the one below it title 2)
#   title 1  title set 1  30:00  black 352x288 4:3, no sound; 30 cells of one
#                         minute whose time stamps each start again (as cells
#                         cut from separate recordings do); chapters at 0, 10
#                         and 20 minutes; the title set has a root menu too
#                         (the same picture: title 1, and its chapter 2)
#   title 2  title set 2  3:10   test picture 4:3; sound 0 AC-3 440 Hz "en",
#                         sound 1 MPEG audio 880 Hz "fr"; subpicture 0 "en" (a
#                         white box from 0:10 to 0:20); chapters at 0 and 1:30
#   title 3  title set 3  0:10   test picture 16:9; sound 0 LPCM 660 Hz "de",
#                         sound 1 DTS 1320 Hz "es"
#
# Usage: dvd_fixture.sh DEST   (DEST must not exist; made whole or not at all)
set -euo pipefail

dest=${1:?usage: dvd_fixture.sh DEST}
[ -e "$dest" ] && { echo "dvd_fixture.sh: $dest exists" >&2; exit 2; }
work=$(mktemp -d "${dest}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

ff() { ffmpeg -nostdin -hide_banner -loglevel fatal -y "$@"; }
# MPEG-2 program streams as DVD players take them, PAL CIF.
video=(-c:v mpeg2video -pix_fmt yuv420p -g 12 -bf 2 -r 25)
dvdps=(-f dvd -muxrate 10080000 -packetsize 2048)

# Title 1: one minute of black, used for every cell.
ff -f lavfi -i "color=c=black:s=352x288:r=25:d=60" "${video[@]}" -b:v 40k -maxrate 400k -bufsize 224k \
   -aspect 4:3 "${dvdps[@]}" black.mpg &
# Title 2: test picture with two tones.
ff -f lavfi -i "testsrc=s=352x288:r=25:d=190" -f lavfi -i "sine=f=440:r=48000:d=190" \
   -f lavfi -i "sine=f=880:r=48000:d=190" -map 0:v -map 1:a -map 2:a "${video[@]}" -b:v 300k -maxrate 1500k \
   -bufsize 224k -aspect 4:3 -c:a:0 ac3 -b:a:0 96k -c:a:1 mp2 -b:a:1 96k -ac 2 "${dvdps[@]}" t2.mpg &
# Title 3: short, wide, LPCM and DTS.
ff -f lavfi -i "testsrc2=s=352x288:r=25:d=10" -f lavfi -i "sine=f=660:r=48000:d=10" \
   -f lavfi -i "sine=f=1320:r=48000:d=10" -map 0:v -map 1:a -map 2:a "${video[@]}" -b:v 300k -aspect 16:9 \
   -c:a:0 pcm_s16be -c:a:1 dca -strict -2 -b:a:1 768k -ac 2 "${dvdps[@]}" t3.mpg &
# The menu's picture: one second of dark blue, shown as a still.
ff -f lavfi -i "color=c=0x203060:s=352x288:r=25:d=1" "${video[@]}" -b:v 500k -aspect 4:3 "${dvdps[@]}" menu.mpg &
# Subpicture images: transparent but for the buttons (or the subtitle box);
# alpha comes from an expression, as spumux takes only opaque pixels.
inside() { echo "between(X,$1,$1+$3-1)*between(Y,$2,$2+$4-1)"; }  # x y w h
picture() {  # name red green blue alpha-expression
  ff -f lavfi -i "color=c=black:s=352x288:d=1,format=rgba,geq=r=$2:g=$3:b=$4:a='$5'" -frames:v 1 -pix_fmt rgba "$1"
}
play=$(inside 120 120 112 48) sound=$(inside 120 190 112 48)
outline="255*(($play)*(1-$(inside 124 124 104 40))+($sound)*(1-$(inside 124 194 104 40)))"
picture button.png 255 255 255 "$outline"
picture highlight.png 255 255 0 "255*(($play)+($sound))"
picture select.png 255 0 0 "255*(($play)+($sound))"
picture subtitle.png 255 255 255 "255*$(inside 96 224 160 32)"
wait

for i in $(seq -w 1 30); do ln -s black.mpg "black_$i.mpg"; done

export VIDEO_FORMAT=PAL
cat > menu_spu.xml <<'XML'
<subpictures>
  <stream>
    <spu force="yes" start="00:00:00.00" image="button.png" highlight="highlight.png" select="select.png">
      <button name="play" x0="120" y0="120" x1="232" y1="168" down="sound"/>
      <button name="sound" x0="120" y0="190" x1="232" y1="238" up="play"/>
    </spu>
  </stream>
</subpictures>
XML
spumux -s 0 menu_spu.xml < menu.mpg > menu_buttons.mpg 2> spumux_menu.log
cat > t2_spu.xml <<'XML'
<subpictures>
  <stream>
    <spu start="00:00:10.00" end="00:00:20.00" image="subtitle.png"/>
  </stream>
</subpictures>
XML
spumux -s 0 t2_spu.xml < t2.mpg > t2_sub.mpg 2> spumux_t2.log

{
  echo '<dvdauthor dest="disc" jumppad="0">'
  echo '  <vmgm>'
  echo '    <fpc>jump menu 1;</fpc>'
  echo '    <menus>'
  echo '      <video format="pal" aspect="4:3"/>'
  echo '      <subpicture lang="en"/>'
  echo '      <pgc entry="title">'
  echo '        <button name="play">jump title 1;</button>'
  echo '        <button name="sound">jump title 2;</button>'
  echo '        <vob file="menu_buttons.mpg" pause="inf"/>'
  echo '      </pgc>'
  echo '    </menus>'
  echo '  </vmgm>'
  echo '  <titleset>'
  echo '    <menus>'
  echo '      <video format="pal" aspect="4:3"/>'
  echo '      <subpicture lang="en"/>'
  echo '      <pgc entry="root">'
  echo '        <button name="play">jump title 1;</button>'
  echo '        <button name="sound">jump title 1 chapter 2;</button>'
  echo '        <vob file="menu_buttons.mpg" pause="inf"/>'
  echo '      </pgc>'
  echo '    </menus>'
  echo '    <titles>'
  echo '      <video format="pal" aspect="4:3"/>'
  echo '      <pgc>'
  for i in $(seq -w 1 30); do
    case $i in 01|11|21) echo "        <vob file=\"black_$i.mpg\" chapters=\"0\"/>" ;;
               *) echo "        <vob file=\"black_$i.mpg\"/>" ;; esac
  done
  echo '        <post>call vmgm menu 1;</post>'
  echo '      </pgc>'
  echo '    </titles>'
  echo '  </titleset>'
  echo '  <titleset>'
  echo '    <titles>'
  echo '      <video format="pal" aspect="4:3"/>'
  echo '      <audio lang="en"/>'
  echo '      <audio lang="fr"/>'
  echo '      <subpicture lang="en"/>'
  echo '      <pgc>'
  echo '        <vob file="t2_sub.mpg" chapters="0,1:30"/>'
  echo '        <post>call vmgm menu 1;</post>'
  echo '      </pgc>'
  echo '    </titles>'
  echo '  </titleset>'
  echo '  <titleset>'
  echo '    <titles>'
  echo '      <video format="pal" aspect="16:9"/>'
  echo '      <audio lang="de"/>'
  echo '      <audio lang="es"/>'
  echo '      <pgc>'
  echo '        <vob file="t3.mpg"/>'
  echo '        <post>call vmgm menu 1;</post>'
  echo '      </pgc>'
  echo '    </titles>'
  echo '  </titleset>'
  echo '</dvdauthor>'
} > disc.xml
dvdauthor -x disc.xml > dvdauthor.log 2>&1 || { tail -20 dvdauthor.log >&2; exit 1; }
[ -f disc/VIDEO_TS/VIDEO_TS.IFO ] || { echo "dvd_fixture.sh: dvdauthor made no VIDEO_TS" >&2; exit 1; }
mv disc "$dest"
