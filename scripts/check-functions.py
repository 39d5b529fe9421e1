#!/usr/bin/env python3
"""Checks that no function of src/ passes 80 lines, from the line of its opening brace to the line of
its closing one.

A function is a brace block at namespace or class scope whose header ends with ")" and its qualifiers
(a constructor's initialiser list too); a lambda or a local class inside it counts as its lines. The
code is clang-format's layout (scripts/check-format.sh holds it). Prints each offence as
"file:line: ..." and exits 1; exits 0 after one line when there is none.

    scripts/check-functions.py            # the tree's src/
    scripts/check-functions.py DIR        # another source folder
"""
import pathlib
import re
import sys

MAX_LINES = 80
SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inl"}
HEADER_END = re.compile(r"\)\s*(const|noexcept|override|final|mutable|&|&&|->\s*[\w:<>,\s*&]+|\s)*$")


def blank_strings_and_comments(text):
    """The text with every comment, string and character literal's contents blanked (newlines kept)."""
    out = []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            chunk = text[i:j]
            out.append(re.sub(r"[^\n]", " ", chunk))
            line += chunk.count("\n")
            i = j
        elif c == "R" and text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = ")" + text[i + 2:open_paren] + '"'
            j = text.find(delimiter, open_paren)
            j = n if j < 0 else j + len(delimiter)
            chunk = text[i:j]
            out.append('""' + re.sub(r"[^\n]", " ", chunk[2:]))
            line += chunk.count("\n")
            i = j
        elif c in "\"'":
            if c == "'" and i and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            if c == "\n":
                line += 1
            out.append(c)
            i += 1
    return "".join(out)


def long_functions(path, code):
    offences = []
    stack = []  # per open brace: (kind, line)
    header_start = 0
    line = 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        elif c == "{":
            header = code[header_start:i]
            in_function = any(kind == "fn" for kind, _ in stack)
            is_function = not in_function and HEADER_END.search(header.strip()) is not None and \
                not re.match(r"\s*(namespace|struct|class|enum|union|extern)\b", header)
            stack.append(("fn" if is_function else ("in" if in_function else "scope"), line))
            header_start = i + 1
        elif c == "}":
            if stack:
                kind, start = stack.pop()
                if kind == "fn" and line - start + 1 > MAX_LINES:
                    offences.append(f"{path}:{start}: a function of {line - start + 1} lines")
            header_start = i + 1
        elif c == ";":
            header_start = i + 1
    return offences


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    if not root.is_dir():
        print(f"check-functions: {root} is not a directory", file=sys.stderr)
        return 2
    offences, files = [], 0
    for path in sorted(p for p in root.rglob("*") if p.suffix in SUFFIXES and p.is_file()):
        files += 1
        text = path.read_text(encoding="utf-8", errors="replace")
        code = blank_strings_and_comments(text)
        shown = path.relative_to(root.parent) if root.parent in path.parents else path
        offences += long_functions(shown, code)
    for offence in offences:
        print(offence)
    if offences:
        print(f"check-functions: {len(offences)} offence(s) in {files} files", file=sys.stderr)
        return 1
    print(f"check-functions: OK, {files} files: no function past {MAX_LINES} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
