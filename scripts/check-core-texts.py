#!/usr/bin/env python3
"""Checks that the core words no message: no string literal of src/common, settings, database, splash,
catalogue or menurom looks like a sentence (three words or more with blanks between them). The core
returns statuses and values; app/ owns the sentences that word them.

Allowed are the lines that the file formats fix (the comment lines of the INI file and of tarvelw.cfg,
which settings/ writes as "# ...", a database's head, a cache's magic) and the guards that stop the
build. The captions of the vocabularies (the options, the list marks, the
emulator flags) are app/'s, in tables kept in step with the core's rows. Prints each literal found as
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

# A comment line of the program's own files, which settings/ writes: "# 1 to use splash screen".
FILE_COMMENT_FOLDER = "settings/"
FILE_COMMENT = re.compile(r"# ")
# The other literals that file formats fix, and the build's guards, as the source writes them.
ALLOWED_LITERALS = {
    ("settings/ProgramFiles.h", "no such file in kProgramFileNames"),
    ("settings/ConfigTable.h", "no such setting in kConfigSettings"),
    ("catalogue/EmulatorFlags.h", "no such flag in kEmulatorFlags"),
    ("database/DatImport.cpp", "Tarvelin main database, imported from "),
    ("database/DatImport.cpp", "One known ROM a line: crc|name|flags|follow (comment)"),
    ("catalogue/ScanCache.cpp", "tarvelin scan cache\\n"),
    ("common/FileSet.cpp", "tarvelin file set\\n"),
}


def load_blanking():
    """check-functions.py's blanking of comments and literals, which keeps every offset."""
    found = importlib.util.spec_from_file_location("check_functions", pathlib.Path(__file__).parent / "check-functions.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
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
            for line, text in literals(path.read_text(encoding="utf-8"), blank):
                if name.startswith(FILE_COMMENT_FOLDER) and FILE_COMMENT.match(text):
                    continue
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
