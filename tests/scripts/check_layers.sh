#!/bin/bash
# scripts/check-layers: clean on the tree itself; on a copy of the tree with
# one upward include it fails with that file, line and arrow and nothing
# else; on small trees of their own, each rule of the tables.
#
#   check_layers.sh SOURCE-DIR
set -uo pipefail
src=$(cd "$1" && pwd)
check="$src/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

# expect NAME TREE STATUS [TEXT...]: the check of TREE (run from elsewhere)
# exits with STATUS and prints every TEXT.
expect() {
  local name=$1 tree=$2 status=$3 out rc t
  shift 3
  out=$(cd / && bash "$check" "$tree" 2>&1)
  rc=$?
  [ "$rc" -eq "$status" ] || fail "$name: exit $rc, expected $status: $out"
  for t in "$@"; do
    case "$out" in *"$t"*) ;; *) fail "$name: no \"$t\" in: $out" ;; esac
  done
}

# ---- the tree itself ----
expect "the tree" "$src" 0

# ---- a copy of the tree (no checkout) with one upward include ----
copy=$work/copy
mkdir -p "$copy"
(cd "$src" && find . \( -path './.*' -o -path './build*' \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name README.md \) -print0 | tar --null -T - -cf -) |
  tar -xf - -C "$copy"
expect "the copy" "$copy" 0
# core/ may not include the engine: line 3 of a core file.
sed -i '2a #include "cli/UsageText.h"' "$copy/core/ChipFamily.cpp"
out=$(bash "$check" "$copy" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "upward include: exit $rc, expected 1"
want='core/ChipFamily.cpp:3: includes "cli/UsageText.h": core/ -> cli/ goes upwards'
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [ "${out#"$want"}" != "$out" ] ||
  fail "upward include: expected one line beginning \"$want\", got: $out"

# ---- small trees: the rules of the two tables ----
# tree NAME UPWARD-ROWS: a tree of two layers (low/ under high/, with
# low/sub/ a folder of its own in the high layer) and the given rows.
tree() {
  local t=$work/$1
  mkdir -p "$t/low/sub" "$t/high" "$t/tests"
  {
    printf '# T\n\n## Layout\n\n| Layer | Folders | What they hold |\n|---|---|---|\n'
    printf '| 1 | `low/` | bottom |\n| 2 | `high/`, `low/sub/` | top |\n\n'
    printf '| From | May include | Why |\n|---|---|---|\n%s\n\n## Next\n\n| Layer | Folders | x |\n|---|---|---|\n' "$2"
    printf '| 9 | `tests/` | outside the section: not read |\n'
  } >"$t/README.md"
  printf '#pragma once\n' >"$t/low/L.h"
  printf '#pragma once\n' >"$t/high/H.h"
  printf '#pragma once\n' >"$t/high/I.h"
  printf '#include "low/L.h"\n#include "high/I.h"\n' >"$t/high/H.cpp"   # down and sideways
  printf '#include "high/H.h"\n' >"$t/low/sub/S.cpp"                     # low/sub/ is in the top layer
  printf '#include "high/H.h"\n' >"$t/tests/T.cpp"                       # tests may include anything
  printf '// one\n#include <cstdio>\n#include "high/H.h"\n' >"$t/low/L.cpp" # upward, line 3
  echo "$t"
}
expect "no row" "$(tree norow '')" 1 'low/L.cpp:3: includes "high/H.h": low/ -> high/ goes upwards (layer 1 to 2)'
expect "header row" "$(tree header '| `low/` | `high/H.h` | the reason |')" 0
expect "folder row" "$(tree folder '| `low/` | `high/` | the reason |')" 0
expect "other header" "$(tree other '| `low/` | `high/I.h` | the reason |')" 1 \
  'low/L.cpp:3: includes "high/H.h"' 'README.md:12: high/I.h is allowed upwards but no include needs it any more'
expect "no reason" "$(tree noreason '| `low/` | `high/H.h` |  |')" 1 'README.md:12: the upward row gives no reason'
expect "downward row" "$(tree down '| `low/` | `high/H.h` | the reason |
| `high/` | `low/L.h` | needless |')" 1 'README.md:13: high/ -> low/L.h is no upward arrow; it needs no row'
t=$(tree stray '| `low/` | `high/H.h` | the reason |')
mkdir -p "$t/other" && printf '#include "low/L.h"\n' >"$t/other/O.cpp"
expect "file outside the folders" "$t" 1 'other/O.cpp: lies in no folder of the layering table'
t=$(tree unknown '| `low/` | `high/H.h` | the reason |')
printf '#include "nowhere/N.h"\n' >>"$t/high/H.cpp"
expect "include outside the folders" "$t" 1 'high/H.cpp:3: includes "nowhere/N.h", which lies in no folder'
# chain TREE: high/H.h includes high/I.h; low/M.h and low/N.h include each
# other, N.h includes high/H.h, and low/C.cpp includes M.h: low/ reaches
# high/I.h through headers only.
chain() {
  printf '#pragma once\n#include "high/I.h"\n' >"$1/high/H.h"
  printf '#pragma once\n#include "low/N.h"\n' >"$1/low/M.h"
  printf '#pragma once\n#include "low/M.h"\n#include "high/H.h"\n' >"$1/low/N.h"
  printf '#include "low/M.h"\n' >"$1/low/C.cpp"
  echo "$1"
}
t=$(chain "$(tree chain '| `low/` | `high/H.h` | the reason |')")
expect "chain through headers" "$t" 1 \
  'low/C.cpp:1: reaches "high/I.h" through "low/M.h" -> "low/N.h" -> "high/H.h": low/ -> high/ goes upwards (layer 1 to 2)' \
  'low/L.cpp:3: reaches "high/I.h" through "high/H.h": low/ -> high/' \
  'low/M.h:2: reaches "high/I.h" through "low/N.h" -> "high/H.h"' 'low/N.h:3: reaches "high/I.h" through "high/H.h"'
out=$(bash "$check" "$t" 2>&1)
[ "$(printf '%s\n' "$out" | wc -l)" -eq 4 ] || fail "chain through headers: expected four lines, got: $out"
expect "chain with its row" "$(chain "$(tree chainrow '| `low/` | `high/H.h`, `high/I.h` | the reason |')")" 0
expect "chain with a folder row" "$(chain "$(tree chainfolder '| `low/` | `high/` | the reason |')")" 0
t=$(tree notable '')
printf '# T\n\n## Layout\n\nNo table.\n' >"$t/README.md"
expect "no table" "$t" 2 'no layering table'

[ "$fails" -eq 0 ] && echo "check-layers: all cases passed"
exit "$fails"
