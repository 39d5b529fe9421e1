#!/usr/bin/env bash
# Makes the archive fixtures of ArchiveKindsTest with the tools that make such archives in the wild:
# Python's zipfile, 7-Zip (p7zip-full), bsdtar (libarchive-tools), Info-ZIP's zip and zstd. Run it
# here to make them again; the tests read the files that it leaves, and game.nes is what every
# archive holds.
set -euo pipefail
cd "$(dirname "$0")"
rm -f ./*.zip ./*.7z ./*.nes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An iNES image of 8 KiB with bytes that compress, but not to nothing.
python3 - <<'PY'
import random
random.seed(21)
body = bytes((i * 7 + random.getrandbits(3)) & 0xFF for i in range(8192))
open("game.nes", "wb").write(b"NES\x1a\x01\x00" + bytes(10) + body)
PY

python3 - <<'PY'
import zipfile
for name, method in [("python-stored", zipfile.ZIP_STORED), ("python-deflated", zipfile.ZIP_DEFLATED),
                     ("python-bzip2", zipfile.ZIP_BZIP2), ("python-lzma", zipfile.ZIP_LZMA)]:
    with zipfile.ZipFile(name + ".zip", "w", method) as archive:
        archive.write("game.nes")
PY

for method in Deflate64 BZip2 LZMA PPMd XZ; do
    7z a -bd -tzip -mm=$method "7z-$method.zip" game.nes >/dev/null
done
7z a -bd -tzip -pSecret -mem=ZipCrypto 7z-zipcrypto.zip game.nes >/dev/null
7z a -bd -tzip -pSecret -mem=AES256 7z-aes.zip game.nes >/dev/null

bsdtar -c --format zip --options zip:compression=store -f bsdtar-stored.zip game.nes
bsdtar -c --format zip --options zip:compression=deflate -f bsdtar-deflated.zip game.nes
bsdtar -c --format 7zip -f bsdtar.7z game.nes

# Info-ZIP's zip -r of a folder writes the folder's entry first.
mkdir "$work/Game"
cp game.nes "$work/Game/"
(cd "$work" && zip -qr "$OLDPWD/infozip-folder.zip" Game)
7z a -bd -t7z 7z-folder.7z "$work/Game" >/dev/null

# Zstandard (method 93) as newer ROM managers write it: the frame by zstd, in a zip of one member.
zstd -q -19 game.nes -o "$work/game.zst"
python3 - "$work/game.zst" <<'PY'
import struct, sys, zlib
data = open("game.nes", "rb").read()
packed = open(sys.argv[1], "rb").read()
name = b"game.nes"
crc = zlib.crc32(data)
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, 93, 0, 0x5821, crc, len(packed), len(data), len(name), 0)
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, 93, 0, 0x5821, crc, len(packed), len(data),
                      len(name), 0, 0, 0, 0, 0, 0)
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central) + len(name), len(local) + len(name) + len(packed), 0)
open("zstd.zip", "wb").write(local + name + packed + central + name + end)
PY

for method in LZMA LZMA2 PPMd BZip2 Deflate Deflate64 Copy; do
    7z a -bd -t7z -m0=$method "7z-$method.7z" game.nes >/dev/null
done
7z a -bd -t7z -mf=BCJ2 7z-BCJ2.7z game.nes >/dev/null
7z a -bd -t7z -mf=ARM64 7z-ARM64.7z game.nes >/dev/null
7z a -bd -t7z -pSecret -mhe=on 7z-encrypted-header.7z game.nes >/dev/null
7z a -bd -t7z -pSecret 7z-encrypted-member.7z game.nes >/dev/null

# Images whose length is no multiple of 4, plain and as zip and 7z make them: an archive member's
# CRC is that of the plain file, not of the image filled up to its size in the menu ROM.
python3 - <<'PY'
import random
random.seed(34)
for length in (8209, 8210, 8211):
    body = bytes((i * 5 + random.getrandbits(3)) & 0xFF for i in range(length - 16))
    open(f"odd-{length}.nes", "wb").write(b"NES\x1a\x01\x00" + bytes(10) + body)
PY
for length in 8209 8210 8211; do
    python3 - "odd-$length.nes" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1][:-4] + "-python-deflated.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write(sys.argv[1])
PY
    7z a -bd -tzip -mm=LZMA "odd-$length-7z-LZMA.zip" "odd-$length.nes" >/dev/null
    for method in Copy LZMA2; do
        7z a -bd -t7z -m0=$method "odd-$length-7z-$method.7z" "odd-$length.nes" >/dev/null
    done
    bsdtar -c --format 7zip -f "odd-$length-bsdtar.7z" "odd-$length.nes"
done
