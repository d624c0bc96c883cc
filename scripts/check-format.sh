#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the root .clang-format; `make format` mends it.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
files=$(git ls-files '*.cpp' '*.hpp')
if ! out=$(clang-format --dry-run --Werror $files 2>&1); then
    printf '%s\n' "$out" | grep -E '^[^ ].*(warning|error):' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
    echo "run 'make format'" >&2
    exit 1
fi
echo "format: every source as .clang-format has it"
