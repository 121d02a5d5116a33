#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each of them for a while on its
# corpus, all side by side.
#
#   fuzz/run.sh [--seconds N] [--build DIR] [TARGET ...]
#
# N defaults to 60, DIR to build/fuzz, the targets to every fuzz/*_fuzz.cpp. The seeds in
# fuzz/corpus/TARGET are only read; the inputs a run finds are kept in DIR/corpus/TARGET for
# the next run. An input that crashes, leaks, trips a sanitizer or runs longer than ten
# seconds is saved in DIR/artifacts/TARGET/ and the script ends with status 1; replay it with
#   DIR/TARGET DIR/artifacts/TARGET/crash-...
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
build=$root/build/fuzz
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    # The usage is the comment at the top of this file, without its "#" marks.
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

cxx=${FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx is needed (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >"$build/build.log" 2>&1 || {
  cat "$build/build.log" >&2
  exit 1
}

if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target/" \
    "$build/corpus/$target" "${seeds[@]}" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build/$target.log
  if wait "${pids[$i]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(find "$build/corpus/$target" -type f | wc -l)
    echo "fuzz: $target: $execs runs, $rate a second, $corpus inputs in $build/corpus/$target"
  else
    echo "fuzz: $target FAILED; its log ($log) ends:" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
