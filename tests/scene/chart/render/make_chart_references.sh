#!/usr/bin/env bash
# Renders the reference pictures of chart_render_tests again into ref/ and
# checks the curve, markers, cursor and axes against the recorded sine.
# Look at the pictures before committing them.
# Usage: tests/scene/chart/render/make_chart_references.sh [BUILD_TREE]   (default: build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
tree=${1:-$root/build/test}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
OSMIRA_WRITE_RENDER_REFERENCES=1 TEST_TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=0 "$root/tools/with-xvfb.sh" \
  "$tree/tests/scene/chart_render_tests"
/usr/bin/python3 "$here/check_chart_pictures.py" "$here/ref"
