#!/usr/bin/env bash
# One entry point for people and CI:
#   scripts/build.sh run   - set up, build and start QuorStation
#   scripts/build.sh test  - set up, build both deliverables and the tests, run the tests
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-test}"
build="${QUOR_BUILD_DIR:-$here/build}"

if [ "$mode" = run ]; then
    QUOR_SKIP_TESTDATA=1 bash "$here/scripts/setup.sh"
    tests=OFF
else
    bash "$here/scripts/setup.sh"
    tests=ON
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_BUILD_TESTS=$tests >/dev/null

case "$mode" in
    run)
        cmake --build "$build" --target QuorNote_Standalone
        exec "$build/QuorNote_artefacts/RelWithDebInfo/Standalone/QuorStation"
        ;;
    test)
        cmake --build "$build"
        log="$build/ctest.log"
        set +e
        (cd "$build" && xvfb-run -a ctest --output-on-failure -j "$(nproc)" --timeout 900) 2>&1 | tee "$log"
        status=${PIPESTATUS[0]}
        set -e
        passed=$(grep -oE '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
        if [ -n "$passed" ]; then
            failed=$(echo "$passed" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/')
            total=$(echo "$passed" | sed -E 's/.* out of ([0-9]+)/\1/')
            echo "Summary: $((total - failed)) passed, $failed failed"
        else
            echo "Summary: 0 passed, 1 failed"
            status=1
        fi
        exit "$status"
        ;;
    *)
        echo "usage: scripts/build.sh run|test" >&2
        exit 2
        ;;
esac
