#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh"
bash "$here/scripts/format-check.sh"
build="$here/build-test"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
bash "$here/scripts/build.sh" "$build" -DKAZ_WERROR="$werror"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
# The Debian packages of the program and the server, unpacked and checked.
bash "$here/scripts/package-check.sh" "$build"
