#!/bin/bash
# scripts/check-family-literals: clean on the tree itself; on a copy of the
# tree with one family code compared with a number it fails with that line
# and nothing else; on a small tree, each form it refuses and each place it
# leaves alone.
#
#   check_family_literals.sh SOURCE-DIR
set -uo pipefail
src=$(cd "$1" && pwd)
check="$src/scripts/check-family-literals"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

# run TREE: the check's output of TREE (run from elsewhere) and its status.
run() {
  out=$(cd / && "$check" "$1" 2>&1)
  rc=$?
}

# ---- the tree itself ----
run "$src"
[ "$rc" -eq 0 ] || fail "the tree: exit $rc: $out"

# ---- a copy of the tree (no checkout) with one comparison ----
copy=$work/copy
mkdir -p "$copy"
(cd "$src" && find . \( -path './.*' -o -path './build*' \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | tar --null -T - -cf -) | tar -xf - -C "$copy"
run "$copy"
[ "$rc" -eq 0 ] || fail "the copy: exit $rc: $out"
sed -i '2a static int Newer(const SDMDevice *d) { return CoreGetVCXType(d) >= 28; }' "$copy/core/ChipFamily.cpp"
run "$copy"
want='core/ChipFamily.cpp:3: a family code compared with a number:'
[ "$rc" -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [ "${out#"$want"}" != "$out" ] ||
  fail "one comparison: exit $rc, expected 1 and one line beginning \"$want\", got: $out"

# ---- a small tree: each form, one file each ----
t=$work/small
mkdir -p "$t/core" "$t/flash" "$t/tests" "$t/platform/zarudevo"
printf 'enum AdapterFamilyCode : int8_t {\n  kFamilyNone = 12,\n  kFamilyVarek = 25,\n};\nbool Varek(int c) { return c == 25; }\n' \
  >"$t/core/AdapterFamilies.h"
printf 'int Row(int family) { return family >= 25; }\n' >"$t/core/AdapterFamilies.cpp"
# form FILE TEXT: a product file of its own.
form() { printf '%s\n' "$2" >"$t/flash/$1.cpp"; }
form compare 'int A(const SDMDevice *d) {
  if (CoreGetVCXType(d) > 24) return 1;
  return 0;
}'
form reversed 'bool B(int32_t vcx) { return 27 == vcx; }'
form held 'int C(const SDMDevice *d) {
  const int32_t t = CoreGetVCXType(d);
  return t < 25;
}'
form member 'struct Walk {
  int32_t gen;
  int32_t type;
};
int D(const SDMDevice *d) {
  Walk w{0, CoreGetVCXType(d)};
  return w.type == 24;
}'
form handed 'static int Pick(int32_t kind) { return kind != 17; }
int E(const SDMDevice *d) { return Pick(GetVCXType(d)); }'
form cases 'const char *F(const SDMDevice *d) {
  switch (CoreGetVCXType(d)) {
    case 21: return "a";
    default: return "b";
  }
}'
form list 'bool G(int family) { return OneOf(family, {21, 24}); }'
form named 'constexpr int kFirstFamily = 25;
bool H(const SDMDevice *d) { return CoreGetVCXType(d) >= kFirstFamily; }'
form ordered 'bool I(const SDMDevice *d) { return CoreGetVCXTypeOfDeviceId(3) > kFamilyVarek; }'
form argument 'bool MainSignature(int32_t family, uint32_t *signature);
void J(uint32_t *s) { MainSignature(27, s); }'
form predicate 'bool IsOrviaType(int32_t v) { return v == 21 || v == 24; }'
form lambda 'const Layout kOrvia = {[](int32_t v) { return v == 26; }, 1};'
# Left alone: a family named by the table, a trait, other numbers, the
# exempt folders and the table itself.
form fine 'bool K(const SDMDevice *d) {
  const int32_t family = CoreGetVCXType(d);
  if (family == kFamilyVarek) return CoreFamilyHas(family, kTraitLockdown) != 0;
  const uint32_t size = 12;
  return size > 24 && IsNameLength(23);
}'
printf 'int T(int family) { return family == 25; }\n' >"$t/tests/T.cpp"
printf 'int Z(int family) { return family == 25; }\n' >"$t/platform/zarudevo/Z.cpp"
out=$(cd / && "$check" --count "$t" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "small tree: exit $rc, expected 1"
for want in 'flash/compare.cpp:2: a family code compared with a number' \
            'flash/reversed.cpp:1: a family code compared with a number' \
            'flash/held.cpp:3: a family code compared with a number' \
            'flash/member.cpp:7: a family code compared with a number' \
            'flash/handed.cpp:1: a family code compared with a number' \
            'flash/cases.cpp:3: a case of a switch on a family code' \
            'flash/list.cpp:1: a family code looked up in a list of numbers' \
            'flash/named.cpp:2: a family code compared with kFirstFamily' \
            'flash/ordered.cpp:1: a family code ordered against kFamilyVarek' \
            'flash/argument.cpp:2: a number as the family of MainSignature' \
            'flash/predicate.cpp:1: a family code compared with a number' \
            'flash/lambda.cpp:1: a family code compared with a number' \
            'family literals: 12 lines in 12 files'; do
  case "$out" in *"$want"*) ;; *) fail "small tree: no \"$want\" in: $out" ;; esac
done
case "$out" in *fine.cpp* | *T.cpp* | *Z.cpp* | *AdapterFamilies*) fail "small tree: a place left alone refused: $out" ;; esac

[ "$fails" -eq 0 ] && echo "check-family-literals: all cases passed"
exit "$fails"
