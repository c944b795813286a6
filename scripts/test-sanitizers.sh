#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole test suite, Qt layers included, under AddressSanitizer and UndefinedBehaviorSanitizer.
# Leaks inside the system's libraries (fonts, the X connection) are suppressed in
# scripts/sanitizers/lsan.supp; nothing of ours is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh asan
here=$(pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$here/scripts/sanitizers/ubsan.supp
# The protocol decoders run in the embedded Python, whose allocations reach LeakSanitizer through
# GLib, a library built without frame pointers: with the fast unwinder their stacks stop inside
# GLib and the libpython suppression cannot match them. The tests that decode record allocation
# stacks with the slow unwinder instead; everything else keeps the fast one.
decoding='Decod|decode|^StackText[.]|^StackCheck[.]|^Catalogue[.]|^Session[.]|^Threshold[.]|^Samplerate[.]|^LogicRecord[.]'
ctest --preset asan -E "$decoding"
ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 ctest --preset asan -R "$decoding"
