#!/usr/bin/env bash
# Renders the reference pictures of scene_render_tests again into ref/ and
# checks each object's silhouette against its analytic projection. Look at
# the pictures before committing them.
# Usage: tests/scene/render/make_references.sh [BUILD_TREE]   (default: build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
tree=${1:-$root/build/test}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
OSMIRA_WRITE_RENDER_REFERENCES=1 TEST_TMPDIR="$scratch" "$root/tools/with-xvfb.sh" \
  "$tree/tests/scene/scene_render_tests" --gtest_filter='Scenes/ReferencePicture.*:CameraViews.*'
/usr/bin/python3 "$here/check_silhouettes.py" "$here/ref"
