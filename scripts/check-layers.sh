#!/usr/bin/env bash
# Checks that the folders of src/, the program's layers, include only downwards. From the bottom:
#
#   0 common   1 settings, database, splash   2 catalogue   3 menurom   4 app   5 gui, cli
#
# A file under src/X/ may include "Y/..." only when Y is X or a layer below X; so the core never
# reaches the window or the command line, and the two front ends never reach each other. Anything in
# src/ besides these folders (and its CMakeLists.txt) is an error too. The tests are held the same way:
# tests/X/ holds the tests of layer X and may include what src/X/ may, plus "support/...", the fixtures
# of tests/support/, which include no layer at all. Prints each offence as "file:line: include" and
# exits 1; exits 0 after one line when there is none.
#
#   scripts/check-layers.sh                # the tree's src/ and tests/
#   scripts/check-layers.sh DIR [TESTS]    # another tree's source folder, and its tests folder
set -euo pipefail
if (($#)); then
    src=${1%/}
    tests=${2:-}
    tests=${tests%/}
else
    cd "$(dirname "$0")/.."
    src=src
    tests=tests
fi
[ -d "$src" ] || { echo "check-layers: $src is not a directory" >&2; exit 2; }
[ -z "$tests" ] || [ -d "$tests" ] || { echo "check-layers: $tests is not a directory" >&2; exit 2; }

layers="common=0 settings=1 database=1 splash=1 catalogue=2 menurom=3 app=4 gui=5 cli=5"

offences=0
checked=()

# check ROOT TABLE: every folder of ROOT must be a layer of TABLE ("name=level ..."), and include only
# the layers that its level allows.
check() {
    local root=$1 table=$2 entry name includes found
    local present=()
    shopt -s dotglob nullglob
    for entry in "$root"/*; do
        name=${entry##*/}
        if [ -d "$entry" ] && [[ " $table " == *" $name="* ]]; then
            present+=("$entry")
        elif [ "$name" != CMakeLists.txt ]; then
            echo "$entry: not one of the layer folders"
            offences=$((offences + 1))
        fi
    done

    # Every #include whose path has a folder, as "file:line:text"; awk keeps those that go up or sideways.
    # A quoted include must name a layer; an angle-bracket one is a library's unless it names a layer. A
    # path with ".." in it could reach anywhere, so it is an offence wherever it starts.
    if ((${#present[@]})); then
        includes=$(grep -rnH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">/]+/' \
            --include='*.c' --include='*.cc' --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.inl' \
            "${present[@]}" || true)
        found=$(printf '%s\n' "$includes" | awk -v root="$root/" -v table="$table" '
            BEGIN {
                n = split(table, pairs, " ")
                for (i = 1; i <= n; ++i) { split(pairs[i], kv, "="); level[kv[1]] = kv[2] }
            }
            $0 == "" { next }
            {
                file = $0; sub(/:[0-9]+:.*/, "", file)
                rest = substr($0, length(file) + 2)
                line = rest; sub(/:.*/, "", line)
                text = substr(rest, length(line) + 2); sub(/^[ \t]+/, "", text); sub(/[ \t]+$/, "", text)
                x = substr(file, length(root) + 1); sub(/\/.*/, "", x)
                target = text; sub(/^#[ \t]*include[ \t]*/, "", target)
                quoted = substr(target, 1, 1) == "\""
                y = substr(target, 2); sub(/\/.*/, "", y)
                if (target ~ /\/\.\.\//) { print file ":" line ": " text; next }  # climbs out of its folder
                if (!(y in level)) { if (quoted) print file ":" line ": " text; next }
                if (y != x && level[y] >= level[x]) print file ":" line ": " text
            }' | sort -t: -k1,1 -k2,2n)
        if [ -n "$found" ]; then
            printf '%s\n' "$found"
            offences=$((offences + $(printf '%s\n' "$found" | wc -l)))
        fi
    fi
    checked+=("${#present[@]} layers of $root/")
}

check "$src" "$layers"
[ -z "$tests" ] || check "$tests" "support=-1 $layers"

what=$(printf '%s, ' "${checked[@]}")
what=${what%, }
if ((offences)); then
    echo "check-layers: $offences offence(s) against the $what" >&2
    exit 1
fi
echo "check-layers: OK, the $what include only downwards"
