#!/usr/bin/env bash
# Checks that every tracked C++ file under src/, tests/, bench/ and fuzz/ is laid out as .clang-format
# says, without changing any: prints the files that differ and exits 1. Other versions of clang-format
# lay some constructs out differently, so clang-format 14 is taken when it is installed under its own
# name; CLANG_FORMAT names another.
#
#   scripts/check-format.sh
#   clang-format -i FILE...      # to reformat what it names
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
    format=clang-format
    command -v clang-format-14 >/dev/null && format=clang-format-14
fi
command -v "$format" >/dev/null || { echo "check-format: $format is not installed" >&2; exit 2; }

files=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] && files+=("$file")  # a file deleted but not yet committed is skipped
done < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h')

# One run over all files; each difference is reported as "file:line:col: error: ...".
status=0
report=$("$format" --dry-run --Werror "${files[@]}" 2>&1) || status=$?
if [ "$status" -eq 0 ]; then
    echo "check-format: OK, ${#files[@]} files as .clang-format lays them out"
    exit 0
fi
differing=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' |
    sort -u)
if [ -z "$differing" ]; then
    printf '%s\n' "$report" >&2  # clang-format failed for another reason
    exit 2
fi
printf '%s\n' "$differing"
echo "check-format: $(printf '%s\n' "$differing" | wc -l) of ${#files[@]} files differ from .clang-format's layout" >&2
exit 1
