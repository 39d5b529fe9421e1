#!/usr/bin/env python3
"""Makes the demo folder demo/: a handful of small iNES images made up here (no game in them), one of
them zipped, a main database for them, a placeholder emulator image and a short settings file.

    tools/make_demo.py            # rewrites demo/ beside this script's parent folder

The files are committed; run this again only to change them. Output is the same on every run.
"""
import os
import struct
import sys
import zipfile
import zlib

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")
CRLF = "\r\n"

# (file name, mapper, 16 KB PRG banks, 8 KB CHR banks, PAL, main database record or None)
# A record is (name, flags, follow, comment); flags 1 PPU hack, 2 no CPU hack, 4 PAL timing,
# 32 follow memory.
ROMS = [
    ("Alpha Quest (U) [!].nes", 0, 1, 1, False, ("Alpha Quest (U) [!]", 0, 0, "plain NROM board")),
    ("Beta Racer (E).nes", 1, 2, 1, True, ("Beta Racer (E)", 4, 3, "runs with PAL timing")),
    ("Gamma Blocks (U) [b1].nes", 2, 2, 0, False, ("Gamma Blocks (U) [b1]", 1, 0, "a bad dump, PPU hack on")),
    ("Delta Force (J).zip", 4, 2, 2, False, ("Delta Force (J)", 32, 768, "follows a memory value")),
    ("Epsilon Tower (U).nes", 5, 2, 1, False, ("Epsilon Tower (U)", 0, 0, "MMC5: mapper 5 is not supported")),
    ("Zeta Puzzle (UE).nes", 3, 1, 1, False, None),
    ("Eta Sprites (G).nes", 7, 2, 0, False, ("Eta Sprites (G)", 0, 5, "follows sprite 5")),
]


def ines_image(title, mapper, prg_banks, chr_banks, pal):
    header = b"NES\x1a" + bytes([prg_banks, chr_banks, (mapper & 0x0F) << 4, mapper & 0xF0, 0, 1 if pal else 0])
    header += bytes(16 - len(header))
    tag = ("TARVELIN DEMO ROM: %s. Made up for the demo; not a game." % title).encode("ascii")
    prg = bytearray()
    for bank in range(prg_banks):
        # SEI, CLD, then JMP to itself at $C002: the CPU idles; enough for a header and a CRC.
        data = bytearray(b"\xff" * 16384)
        code = bytes([0x78, 0xD8, 0x4C, 0x02, 0xC0])
        data[0:len(code)] = code
        label = tag + (" Bank %d." % bank).encode("ascii")
        data[16:16 + len(label)] = label
        if bank == prg_banks - 1:
            data[-6:] = struct.pack("<HHH", 0xC000, 0xC000, 0xC000)  # NMI, RESET, IRQ
        prg += data
    chr_data = bytearray()
    seed = zlib.crc32(title.encode("ascii")) & 0xFF
    for i in range(8192 * chr_banks):
        chr_data.append(((i * 7) ^ seed ^ (i >> 4)) & 0xFF)
    return header + bytes(prg) + bytes(chr_data)


def write(name, data):
    with open(os.path.join(DEMO_DIR, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(DEMO_DIR, exist_ok=True)
    records = []
    for file_name, mapper, prg, chr_banks, pal, record in ROMS:
        stem = file_name.rsplit(".", 1)[0]
        image = ines_image(stem, mapper, prg, chr_banks, pal)
        if file_name.endswith(".zip"):
            info = zipfile.ZipInfo(stem + ".nes", date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            path = os.path.join(DEMO_DIR, file_name)
            with zipfile.ZipFile(path, "w") as archive:
                archive.writestr(info, image, compresslevel=9)
        else:
            write(file_name, image)
        if record:
            name, flags, follow, comment = record
            crc = zlib.crc32(image[16:]) & 0xFFFFFFFF
            records.append("%08x|%s|%d|%d (%s)" % (crc, name, flags, follow, comment))

    database = [
        "Tarvelin demo main database",
        "Made by tools/make_demo.py for the demo ROMs in this folder; it lists no real game.",
        "Each line: CRC-32 after the iNES header|name|flags|follow (comment)",
        "- Sprite following Variables",
    ] + records
    write("tarvelw.mdb", (CRLF.join(database) + CRLF).encode("ascii"))

    placeholder = CRLF.join([
        "TARVELIN DEMO PLACEHOLDER - THIS IS NOT A GBA EMULATOR",
        "",
        "This file only stands where the Kestrix NES emulator image for the GBA goes, so that the",
        "demo can build a menu ROM. The menu ROM built with it does not run on a GBA.",
        "Put your own emulator image here as kestrix.gba, or point Tarvelin at it:",
        "    tarvelin --home DIR set kestrix /path/to/your/kestrix.gba",
        "",
    ])
    data = placeholder.encode("ascii")
    data += b"\n" * (-len(data) % 4)
    write("kestrix.gba", data)

    settings = CRLF.join([
        "# Tarvelin ini",
        "# lines starting with # are comments ignored by program",
        "# The demo sets this one option; every path defaults to this folder.",
        "",
        "# 1 to use numbering of the menu",
        "number=1",
        "",
    ])
    write("tarvelw.ini", settings.encode("ascii"))

    readme = CRLF.join([
        "Tarvelin demo folder",
        "",
        "Seven small iNES images made up for the demo (no game in any of them), one of them zipped,",
        "with a main database (tarvelw.mdb) that knows six of them, a settings file that numbers the",
        "menu, and kestrix.gba, a placeholder that is NOT an emulator: the menu ROM built here shows",
        "how Tarvelin lays out its output but does not run on a GBA. Use your own kestrix.gba for that.",
        "",
        "What the list shows:",
        "  Gamma Blocks (U) [b1].nes   [bad] a bad dump",
        "  Epsilon Tower (U).nes       [inc] mapper 5 is not supported",
        "  Zeta Puzzle (UE).nes        [unk] not in the main database",
        "  Delta Force (J).zip         a zipped ROM",
        "",
        "Try, from the repository:",
        "  build/tarvelin --home demo-run list",
        "  build/tarvelin --home demo-run list --menu",
        "  build/tarvelin --home demo-run rename 1 'My Alpha'",
        "  build/tarvelin --home demo-run build",
        "",
    ])
    write("readme.txt", readme.encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
