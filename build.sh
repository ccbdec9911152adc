#!/usr/bin/env bash
# ./build.sh test   installs what is missing, checks the format, builds, and runs every test: a plain
#                   build, then the AddressSanitizer + UndefinedBehaviorSanitizer build, then the
#                   ThreadSanitizer build with every test, then each libFuzzer target briefly. Every
#                   build treats warnings as errors, and the run fails when two targets link each other.
# ./build.sh build  installs what is missing and builds (build/).
# ./build.sh demo   installs what is missing, builds, writes a sample capture folder into a temporary
#                   folder and runs the example host on it: its window when a display is there, its
#                   --list output otherwise. The run keeps its home, settings and logs in that folder.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

configure_and_build() { # <dir> <cmake args...>
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() { # <dir> <ctest args...>
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
}

command=${1:-test}
case "$command" in
  build)
    scripts/install-deps.sh
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  test)
    scripts/install-deps.sh
    scripts/check-format.sh
    # A warning fails the run here; local builds leave ZOV_WERROR off.
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_WERROR=ON --graphviz=build/graph/targets.dot
    python3 scripts/check-target-graph.py build/graph/targets.dot
    run_tests build
    sanitizer_env
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=address,undefined -DZOV_WERROR=ON \
      -DZOV_BUILD_BENCH=OFF -DZOV_BUILD_EXAMPLES=OFF
    run_tests build-asan
    configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=thread -DZOV_WERROR=ON \
      -DZOV_BUILD_BENCH=OFF -DZOV_BUILD_EXAMPLES=OFF
    run_tests build-tsan
    tests/fuzz/run.sh build-fuzz 15 -DZOV_WERROR=ON
    ;;
  demo)
    scripts/install-deps.sh
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    demo=$(mktemp -d "${TMPDIR:-/tmp}/oriscope-demo.XXXXXX")
    build/bin/oriscope-samples "$demo/captures" >/dev/null
    # The X authority file lives in the real home, which the run leaves alone.
    export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
    export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config"
    mkdir -p "$HOME"
    echo "Sample captures: $demo/captures (logs in $demo/logs)"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      build/bin/oriscope-host --log-folder "$demo/logs" "$demo/captures" ||
        QT_QPA_PLATFORM=offscreen build/bin/oriscope-host --list --log-folder "$demo/logs" "$demo/captures"
    else
      QT_QPA_PLATFORM=offscreen build/bin/oriscope-host --list --log-folder "$demo/logs" "$demo/captures"
    fi
    ;;
  *)
    echo "usage: $0 [test|build|demo]" >&2
    exit 2
    ;;
esac
