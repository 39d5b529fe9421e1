#!/usr/bin/env python3
"""Checks that the core words no message: no string literal of src/common, settings, database, splash,
catalogue or menurom looks like a sentence (three words or more with blanks between them). The core
returns statuses and values; app/ owns the sentences that word them.

Allowed are the lines that the file formats fix (an INI comment, a database's head, a cache's magic),
the guards that stop the build, and the tables that describe each thing of a vocabulary once with its
captions (the options, the list marks, the emulator flags). Prints each literal found as
"file:line: ..." and exits 1; exits 0 after one line when there is none.

    scripts/check-core-texts.py            # the tree's src/
    scripts/check-core-texts.py DIR        # another source folder
"""
import importlib.util
import pathlib
import re
import sys

CORE = ["common", "settings", "database", "splash", "catalogue", "menurom"]
SUFFIXES = {".cpp", ".h"}
SENTENCE = re.compile(r"[A-Za-z][a-z']*(?: +[a-z][a-z']*){2,}")

# The vocabulary tables: each row a thing with its name, its captions and its tooltip.
ALLOWED_FILES = {
    "settings/SettingsTable.h",
    "settings/ConfigTable.h",
    "menurom/ListMarks.h",
    "catalogue/EmulatorFlags.h",
}
# The literals that file formats fix, and the build's guards, as the source writes them.
ALLOWED_LITERALS = {
    ("settings/IniFile.cpp", "# lines starting with # are comments ignored by program"),
    ("settings/IniFile.cpp", "# Mappers to support"),
    ("settings/ConfigFile.cpp", "# Tarvelin settings that tarvelw.ini has no line for"),
    ("settings/ProgramFiles.h", "no such file in kProgramFileNames"),
    ("database/DatImport.cpp", "Tarvelin main database, imported from "),
    ("database/DatImport.cpp", "One known ROM a line: crc|name|flags|follow (comment)"),
    ("catalogue/ScanCache.cpp", "tarvelin scan cache\\n"),
    ("common/FileSet.cpp", "tarvelin file set\\n"),
}


def load_blanking():
    """check-functions.py's blanking of comments and literals, which keeps every offset."""
    spec = importlib.util.spec_from_file_location("check_functions", pathlib.Path(__file__).parent / "check-functions.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.blank_strings_and_comments


def literals(text, blank):
    """(line, contents) of each string literal of C++ text, outside comments."""
    found = []
    # The blanked text keeps each string literal's quotes and nothing between them; a raw one is "".
    for match in re.finditer(r'"[^"\n]*"', blank(text)):
        start, end = match.start(), match.end()
        if text.startswith('R"', start):
            open_paren = text.index("(", start)
            start, end = open_paren, text.find(")" + text[start + 2:open_paren] + '"', open_paren) + 1
        found.append((text.count("\n", 0, start) + 1, text[start + 1:end - 1]))
    return found


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    blank = load_blanking()
    offences, files = [], 0
    for folder in CORE:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in SUFFIXES:
                continue
            files += 1
            name = path.relative_to(src).as_posix()
            if name in ALLOWED_FILES:
                continue
            for line, text in literals(path.read_text(encoding="utf-8"), blank):
                if SENTENCE.search(text) and (name, text) not in ALLOWED_LITERALS:
                    offences.append(f"{path}:{line}: a sentence in the core: \"{text}\" (app/ words it)")
    for offence in offences:
        print(offence)
    if offences:
        return 1
    print(f"check-core-texts: OK, {files} files of the core: no sentence in their literals")
    return 0


if __name__ == "__main__":
    sys.exit(main())
