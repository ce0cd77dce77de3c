#!/usr/bin/env bash
# Builds the fuzz harnesses with clang in their own tree and runs each for
# FUZZ_SECONDS (60) from the real files and small generated seeds. A crash
# leaves its input in the build tree and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-60}
realdata=${OSMIRA_REALDATA:-$root/../shared/realdata}

CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target c3d_fuzz trc_fuzz stl_fuzz surfcache_fuzz

seeds=$build/seeds
rm -rf "$seeds"
python3 "$root/tests/fuzz/make_seeds.py" "$seeds"
# The surface readers start from the test meshes and a one-triangle text cache.
mkdir -p "$seeds/stl" "$seeds/surfcache"
cp "$root"/tests/mech/data/*.stl "$seeds/stl/"
printf 'VYNSURF\nFORMAT 1\n3\n1\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n0 1 2 0 0 1 0\n' >"$seeds/surfcache/tri.vynsurf"
for kind in c3d trc stl surfcache; do
  corpus=$build/corpus_$kind
  mkdir -p "$corpus"
  dirs=("$corpus" "$seeds/$kind")
  [ -d "$root/tests/math/dataio/regressions/$kind" ] && dirs+=("$root/tests/math/dataio/regressions/$kind")
  [ -d "$realdata/$kind" ] && dirs+=("$realdata/$kind")
  echo "fuzz: $kind for ${seconds}s"
  (cd "$build" && "./${kind}_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
     -print_final_stats=1 "${dirs[@]}")
done
