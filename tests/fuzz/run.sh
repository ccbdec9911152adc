#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on the seeds its seed writer makes.
# usage: tests/fuzz/run.sh <build dir> [seconds per target [cmake arguments...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
seconds=${2:-15}
shift $(($# < 2 ? $# : 2))
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_FUZZ=ON \
  -DZOV_SANITIZE=address,undefined -DZOV_BUILD_BENCH=OFF -DZOV_BUILD_EXAMPLES=OFF "$@" >/dev/null
cmake --build "$dir" --target fuzzers -j "$(nproc)"
found=0
for fuzzer in $(find "$dir/tests/fuzz" -type f -executable ! -name '*_seeds' | sort); do
  found=1
  name=$(basename "$fuzzer")
  corpus="$dir/fuzz-corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  if [ -x "${fuzzer}_seeds" ]; then
    "${fuzzer}_seeds" "$corpus"
  fi
  echo "fuzzing $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" >"$dir/$name.log" 2>&1 ||
    { tail -50 "$dir/$name.log"; exit 1; }
done
[ $found -eq 1 ] || echo "no fuzz targets"
