#!/usr/bin/env bash
# Checks of the tree beside the tests: every C++ file as clang-format leaves it, and the
# layers as the linker sees them (the calendar tool and its tests without Qt, the store's
# tests, the notes' and the shared core's without Qt Widgets). Run after `make test`, which builds what is looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TEST_BUILD:-build-test}"
status=0

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror || {
    echo "check-tree: C++ files are not formatted; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
    status=1
}

linked() { ldd "$1" | awk '{print $1}'; }
if linked "$build/calendar/qelvio-cal" | grep -q '^libQt6'; then
    echo "check-tree: qelvio-cal loads a Qt library" >&2
    status=1
fi
for program in "$build/tests/calendar/test_calendar" "$build/tests/calendar/test_calendar_tool"; do
    if linked "$program" | grep -q '^libQt6'; then
        echo "check-tree: $(basename "$program") loads a Qt library" >&2
        status=1
    fi
done
for program in "$build/tests/store/store_tests" "$build/tests/notes/notes_tests" \
    "$build/tests/support/test_support" "$build/tests/reminders/test_reminders"; do
    if linked "$program" | grep -q '^libQt6Widgets'; then
        echo "check-tree: $(basename "$program") loads Qt Widgets" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "check-tree: formatting and layers ok"
exit "$status"
