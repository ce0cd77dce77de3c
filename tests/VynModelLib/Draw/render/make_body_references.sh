#!/usr/bin/env bash
# Renders the reference pictures of draw_segment_muscle_render_tests again
# into ref/ and checks each object's silhouette against its analytic
# projection. Look at the pictures before committing them.
# Usage: tests/VynModelLib/Draw/render/make_body_references.sh [BUILD_TREE]   (default: build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
tree=${1:-$root/build/test}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
OSMIRA_WRITE_RENDER_REFERENCES=1 ASAN_OPTIONS=detect_leaks=0 TEST_TMPDIR="$scratch" "$root/tools/with-xvfb.sh" \
  "$tree/tests/VynModelLib/Draw/draw_segment_muscle_render_tests"
/usr/bin/python3 "$here/check_body_silhouettes.py" "$here/ref"
