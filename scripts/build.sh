#!/usr/bin/env bash
# One entry point for people and CI:
#   scripts/build.sh run   - set up, build and start QuorStation
#   scripts/build.sh test  - set up, build both deliverables and the tests, run the tests
#   scripts/build.sh tsan  - build the tests under ThreadSanitizer (in build-tsan) and run the
#                            tests of everything that crosses threads: live block, rings,
#                            snapshot exchange, audio-thread memory and the state chunk
#   scripts/build.sh asan  - build the real plug-in and its VST3 host test under AddressSanitizer
#                            (in build-asan) and run that test: the editor opened, resized, zoomed
#                            and destroyed with the plug-in leaves no leak and no memory error
#   scripts/build.sh sanitize - build everything under AddressSanitizer and UndefinedBehaviorSanitizer
#                            (in build-sanitize) and run the whole suite there; any memory error or
#                            undefined behaviour ends its test with a failure
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-test}"
build="${QUOR_BUILD_DIR:-$here/build}"
sanitize=""
if [ "$mode" = tsan ]; then
    build="${QUOR_TSAN_BUILD_DIR:-$here/build-tsan}"
    sanitize=thread
elif [ "$mode" = asan ]; then
    build="${QUOR_ASAN_BUILD_DIR:-$here/build-asan}"
    sanitize=address
elif [ "$mode" = sanitize ]; then
    build="${QUOR_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
    sanitize=address,undefined
fi

if [ "$mode" = run ]; then
    QUOR_SKIP_TESTDATA=1 bash "$here/scripts/setup.sh"
    tests=OFF
else
    bash "$here/scripts/setup.sh"
    tests=ON
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_BUILD_TESTS=$tests \
      -DQUOR_SANITIZE="$sanitize" >/dev/null

# The tests' shared virtual display never resets. By default it resets whenever its last client
# leaves, and a test process that connects in that moment is cut off: it dies of a broken pipe
# or is refused, a failure that is the display's and not the test's.
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

case "$mode" in
    run)
        cmake --build "$build" --target QuorNote_Standalone
        exec "$build/QuorNote_artefacts/RelWithDebInfo/Standalone/QuorStation"
        ;;
    test|sanitize)
        # The folders keep their layers (the build checks it too, before any library), and the
        # folder graph of the shared tools, when they lie beside the clone, finds no cycle.
        python3 "$here/scripts/check-layers.py" "$here"
        if [ -f "$here/../shared/tools/folder-layers.py" ]; then
            (cd "$here" && python3 ../shared/tools/folder-layers.py | grep -E 'CYCLE|folder edges')
        fi
        cmake --build "$build"
        log="$build/ctest.log"
        # Under the sanitizers: the first report ends the test that made it (a finding is a failure,
        # not a line in a log), and without address-space randomisation as for tsan.
        run=""
        if [ "$mode" = sanitize ]; then
            export ASAN_OPTIONS="halt_on_error=1 detect_leaks=0 abort_on_error=0"
            export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$here/tests/ubsan.supp"
            run="setarch $(uname -m) -R"
        fi
        set +e
        (cd "$build" && $run "${display[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 900) 2>&1 | tee "$log"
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
    tsan)
        cmake --build "$build" --target quor_core_tests quor_tests
        # Without address-space randomisation: the sanitizer's fixed memory layout needs it on
        # kernels that randomise mappings widely. The snapshot exchange is tested with the core
        # library, the rings, the live block and the state chunk with the processor.
        for tests in quor_core_tests quor_tests; do
            TSAN_OPTIONS="halt_on_error=1 suppressions=$here/tests/tsan.supp" \
                setarch "$(uname -m)" -R "${display[@]}" "$build/tests/$tests" \
                --gtest_filter='LiveBlock.*:LiveNoteRing.*:LiveRecordRing.*:CaptureBuffer.*:SnapshotExchange.*:AudioThreadMemory.*:StateChunk.*'
        done
        ;;
    asan)
        cmake --build "$build" --target vst3_host_test
        # Without address-space randomisation, as for tsan: the sanitizer's shadow memory needs it
        # on kernels that randomise mappings widely. Leaks are looked for when the program ends,
        # after every plug-in instance and the plug-in's module are gone.
        ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" \
        LSAN_OPTIONS="suppressions=$here/tests/asan.supp print_suppressions=1" \
            setarch "$(uname -m)" -R "${display[@]}" "$build/tests/vst3_host_test"
        ;;
    *)
        echo "usage: scripts/build.sh run|test|tsan|asan|sanitize" >&2
        exit 2
        ;;
esac
