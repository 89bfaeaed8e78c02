#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format (the repository's .clang-format) writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: every C++ file as clang-format writes it"
