#!/bin/bash
# scripts/setup-and-run, then scripts/test-all, in one fresh directory, as the
# README gives them: test-all must run its tests whatever configured the
# build trees before it, and a test run that finds no tests must fail it.
#
# cmake, ctest and the programs they would build are stand-ins here: the
# stand-in cmake keeps each tree's options in its cache as CMake does (an
# option not given keeps its cached value), and the stand-in ctest finds no
# tests in a tree configured without them.
#
#   setup_then_test.sh SOURCE-DIR SANDBOX-SCRIPT WORK-DIR
set -euo pipefail
src=$1 sandbox=$2 work=$3

make_stubs() {  # dir
  local bin=$1
  mkdir -p "$bin"
  cat >"$bin/cmake" <<'STUB'
#!/bin/bash
set -euo pipefail
case "$1" in
  --build)
    dir=$2
    if [[ " $* " == *" --target hba_fuzzers "* ]]; then
      mkdir -p "$dir/fuzz-bin"
      printf '#!/bin/bash\nexit 0\n' >"$dir/fuzz-bin/fuzz_stub"
      chmod +x "$dir/fuzz-bin/fuzz_stub"
    fi
    exit 0 ;;
  --install)
    prefix=${4:?}
    mkdir -p "$prefix/opt/PelgFcEsxcliPlugin/bin"
    printf '#!/bin/bash\necho "main job: $*"\n' >"$prefix/opt/PelgFcEsxcliPlugin/bin/hbaplugin"
    chmod +x "$prefix/opt/PelgFcEsxcliPlugin/bin/hbaplugin"
    exit 0 ;;
esac
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    -B) dir=$2; shift 2 ;;
    -D*) opts+=("${1#-D}"); shift ;;
    *) shift ;;
  esac
done
mkdir -p "$dir"
touch "$dir/CMakeCache.txt"
for o in "${opts[@]+"${opts[@]}"}"; do
  grep -v "^${o%%=*}=" "$dir/CMakeCache.txt" >"$dir/CMakeCache.new" || true
  echo "$o" >>"$dir/CMakeCache.new"
  mv "$dir/CMakeCache.new" "$dir/CMakeCache.txt"
done
STUB
  cat >"$bin/ctest" <<'STUB'
#!/bin/bash
dir="" noTestsIsError=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test-dir) dir=$2; shift 2 ;;
    --no-tests=error) noTestsIsError=1; shift ;;
    *) shift ;;
  esac
done
if [ -n "${STUB_NO_TESTS:-}" ] || grep -q '^HBA_TESTS=OFF$' "$dir/CMakeCache.txt" 2>/dev/null; then
  echo "No tests were found!!!"
  [ "$noTestsIsError" = 1 ] && exit 8
  exit 0
fi
echo "$dir" >>"$STUB_RUNS"
echo "100% tests passed, 0 tests failed out of 2"
STUB
  chmod +x "$bin/cmake" "$bin/ctest"
}

fresh_tree() {  # dir
  rm -rf "$1"
  mkdir -p "$1/tree/scripts" "$1/stage/tmp"
  cp "$src/scripts/setup-and-run" "$src/scripts/test-all" "$1/tree/scripts/"
  printf '#!/bin/bash\nexit 0\n' >"$1/tree/scripts/install-deps"
  printf '#!/bin/bash\nexit 0\n' >"$1/tree/scripts/check-layers"
  printf '#!/bin/bash\nexit 0\n' >"$1/tree/scripts/check-family-literals"
  chmod +x "$1/tree/scripts/"*
  make_stubs "$1/bin"
  : >"$1/runs"
}

fails=0
check() {  # name expected-status before-commands...
  local name=$1 want=$2 before=$3 extra=${4:-}
  local dir=$work/$name
  fresh_tree "$dir"
  set +e
  "$sandbox" --stage "$dir/stage" --work "$dir/sandbox" --env "PATH=$dir/bin:$PATH" --env "STUB_RUNS=$dir/runs" \
    --env "HBA_FUZZ_BUDGET_SECONDS=1" ${extra:+--env "$extra"} -- \
    bash -c "cd '$dir/tree' && $before && scripts/test-all" >"$dir/out" 2>&1
  local status=$?
  set -e
  local runs
  runs=$(sort "$dir/runs" | tr '\n' ' ')
  if [ "$want" = pass ]; then
    if [ "$status" -ne 0 ] || [ "$runs" != "build build-asan " ] ||
       ! grep -q '^main job: -t adapter list$' "$dir/out"; then
      echo "FAIL $name: status $status, tests ran in: $runs"; cat "$dir/out"; fails=$((fails + 1))
    fi
  else
    if [ "$status" -eq 0 ] || ! grep -q '^no tests ran in build (labels unit|e2e|fuzz)$' "$dir/out"; then
      echo "FAIL $name: status $status"; cat "$dir/out"; fails=$((fails + 1))
    fi
  fi
}

rm -rf "$work"
mkdir -p "$work"
check setup-then-tests pass "scripts/setup-and-run"
check tree-configured-without-tests pass \
  "scripts/setup-and-run && cmake -S . -B build -G Ninja -DHBA_TESTS=OFF && cmake -S . -B build-asan -DHBA_TESTS=OFF"
check no-tests-found-fails fail "scripts/setup-and-run" "STUB_NO_TESTS=1"
[ "$fails" -eq 0 ] && echo "setup then tests: all cases passed"
exit "$fails"
