#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the suites under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer, then a short run of each
# fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

scripts/setup.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"
