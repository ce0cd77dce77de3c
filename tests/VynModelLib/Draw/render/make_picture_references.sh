#!/usr/bin/env bash
# Renders the reference pictures of draw_surface_measure_force_picture_tests
# again into ref/ and checks each object's silhouette against its analytic
# projection. Look at the pictures before committing them.
# Usage: tests/VynModelLib/Draw/render/make_picture_references.sh [BUILD_TREE]   (default: build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
tree=${1:-$root/build/test}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
OSMIRA_WRITE_RENDER_REFERENCES=1 TEST_TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=0 "$root/tools/with-xvfb.sh" \
  "$tree/tests/VynModelLib/Draw/draw_surface_measure_force_picture_tests"
/usr/bin/python3 "$here/check_picture_silhouettes.py" "$here/ref"
