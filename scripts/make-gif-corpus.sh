#!/usr/bin/env bash
# Writes a small seed corpus of GIF files for the GIF walker fuzz target.
#   scripts/make-gif-corpus.sh [DIR]     (default: fuzz/corpus/gif_walker)
# The files are written byte by byte, so no image tool is needed; each one
# exercises a different path of the walker.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-fuzz/corpus/gif_walker}
mkdir -p "$dir"

hdr89='GIF89a'
# Logical screen 2x2 with a 4-colour global table (packed 0x81 -> 12 bytes).
lsd_gct='\x02\x00\x02\x00\x81\x00\x00'
gct='\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff'
# A 2x2 image of colour 1: LZW codes clear,1,1,clear,1,1,end at 3 bits.
img='\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x4c\x98\x14\x00'
gce() { printf '\\x21\\xf9\\x04\\x%02x\\x%02x\\x00\\x00\\x00' "$1" "$2"; } # packed, delay
comment='\x21\xfe\x05hello\x00'
netscape='\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
put() { printf '%b' "$2" >"$dir/$1"; }

put still.gif "$hdr89$lsd_gct$gct$img\x3b"
put no-gct.gif "GIF87a\x01\x00\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b"
put anim.gif "$hdr89$lsd_gct$gct$netscape$(gce 0x08 10)$img$comment$(gce 0x09 5)$comment$img$(gce 0x0c 0)$img\x3b"
put no-control.gif "$hdr89$lsd_gct$gct$img$img$(gce 0x04 4)$img\x3b"
# Local colour table of exponent 1 (packed 0x80 -> 6 bytes) before the data.
put local-table.gif "$hdr89\x02\x00\x02\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x80\x00\x00\x00\xff\xff\xff\x02\x03\x4c\x98\x14\x00$img\x3b"
put plain-text.gif "$hdr89$lsd_gct$gct$(gce 0x00 3)\x21\x01\x0c\x00\x00\x00\x00\x02\x00\x02\x00\x01\x01\x01\x00\x02hi\x00$img\x3b"
put no-trailer.gif "$hdr89$lsd_gct$gct$(gce 0x00 3)$img$(gce 0x00 3)$img"
put truncated.gif "$hdr89$lsd_gct$gct$(gce 0x00 3)$img$(gce 0x00 3)\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x4c"
# A logical screen of 0x0: the first frame gives the size.
put zero-screen.gif "$hdr89\x00\x00\x00\x00\x81\x00\x00$gct$(gce 0x04 5)$img$(gce 0x04 5)$img\x3b"
# A 1000x1000 screen with 1x1 frames at different places.
px='\x02\x02\x44\x01\x00' # a 1x1 image's data: code size 2, clear, 1, end
put big-screen.gif "$hdr89\xe8\x03\xe8\x03\x81\x00\x00$gct$(gce 0x04 5)\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00$px$(gce 0x08 5)\x2c\x10\x00\x20\x00\x01\x00\x01\x00\x00$px$(gce 0x0c 5)\x2c\xe7\x03\xe7\x03\x01\x00\x01\x00\x00$px\x3b"
# Transparent index 0 (packed bit 0), an interlaced frame with a local table.
put transparent.gif "$hdr89$lsd_gct$gct$(gce 0x04 5)$img$(gce 0x05 5)\x2c\x00\x00\x00\x00\x02\x00\x02\x00\xc0\x00\x00\x00\xff\xff\xff\x02\x03\x4c\x98\x14\x00\x3b"
echo "wrote $(ls "$dir" | wc -l) seeds to $dir"
