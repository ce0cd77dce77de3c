#!/usr/bin/env bash
# Builds the fuzz harnesses with clang in their own tree and runs each for
# FUZZ_SECONDS (60) from the real files, the project's case files and small
# generated seeds. A crash leaves its input in the build tree and fails the
# run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-60}
realdata=${OSMIRA_REALDATA:-$root/../shared/realdata}
kinds=(bvh c3d trc stl surfcache model valuefile valueedit xmltext stl_geometry)

CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target "${kinds[@]/%/_fuzz}"
# FUZZ_SECONDS=0 only builds them (CI times the build apart from the runs).
[ "$seconds" -gt 0 ] || exit 0

seeds=$build/seeds
rm -rf "$seeds"
python3 "$root/tests/fuzz/make_seeds.py" "$seeds"
# The surface readers start from the test meshes and a one-triangle text cache.
mkdir -p "$seeds/stl" "$seeds/surfcache"
cp "$root"/tests/mech/data/*.stl "$seeds/stl/"
# The scene's STL reader starts from the same meshes and its own fixtures.
mkdir -p "$seeds/stl_geometry"
cp "$root"/tests/mech/data/*.stl "$root"/tests/scene/stl/*.stl "$seeds/stl_geometry/"
printf 'VYNSURF\nFORMAT 1\n3\n1\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n0 1 2 0 0 1 0\n' >"$seeds/surfcache/tri.vynsurf"
# The front end starts from the models of the tests and case files (not the
# expansion bombs, which run to the expansion limit: about a minute each in
# this build), the value-file loader from their value files and lines for the
# harness's own model; the editor's seeds are typed values, each behind a
# byte that picks the value.
mkdir -p "$seeds/model" "$seeds/valuefile" "$seeds/valueedit"
n=0
while IFS= read -r -d '' file; do
  cp "$file" "$seeds/model/$n.vyn"
  n=$((n + 1))
done < <(find "$root/tests" -name '*.vyn' -size -64k ! -name 'fe_doubling*' ! -name '*_bomb*' -print0)
n=0
while IFS= read -r -d '' file; do
  cp "$file" "$seeds/valuefile/$n.vynset"
  n=$((n + 1))
done < <(find "$root/tests" -name '*.vynset' -print0)
printf '%s\n' 'Main.Real = 2.5;' 'Main.Group = {Inner = 3; Sub = {Deep = -4;};};' 'Main.Point = {1.0, 2, -3e2};' \
  'Main.Label = "t";' 'Main.Table = {{1, 2}, {3, 4.5}};' 'Main.Count = 7;' \
  >"$seeds/valuefile/harness_model.vynset"
n=0
for text in '5' '-2.5e1' '"a b"' '{1.0, 2.0, 3.0}' '{{1, 2}, {3, 4}}' '{1, {2}}' 'abc' '-' '{'; do
  for pick in 0 1 2 3 4 5 6; do
    printf '%b%s' "\\x0$pick" "$text" >"$seeds/valueedit/seed$n"
    n=$((n + 1))
  done
done
# The text rules start from number texts and indexing patterns, each behind
# the byte that sets the separation pattern's length.
mkdir -p "$seeds/xmltext"
n=0
for text in '\x00 1 2 3' '\x00 1.5 -2E-3 .5' '\x01;1;2;3' '\x00 2147483648' '\x00_%02d' '\x00-%3d-%%' '\x00 1. +'; do
  printf '%b' "$text" >"$seeds/xmltext/seed$n"
  n=$((n + 1))
done
for kind in "${kinds[@]}"; do
  corpus=$build/corpus_$kind
  mkdir -p "$corpus"
  dirs=("$corpus" "$seeds/$kind")
  [ -d "$root/tests/math/dataio/regressions/$kind" ] && dirs+=("$root/tests/math/dataio/regressions/$kind")
  [ -d "$realdata/$kind" ] && dirs+=("$realdata/$kind")
  echo "fuzz: $kind for ${seconds}s"
  (cd "$build" && "./${kind}_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
     -print_final_stats=1 "${dirs[@]}")
done
