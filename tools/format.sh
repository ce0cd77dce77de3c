#!/usr/bin/env bash
# Formats the project's C++ sources with the repository's .clang-format.
#   tools/format.sh          rewrites every file that differs
#   tools/format.sh --check  changes nothing; shows each difference and fails if there is one
#
# Covered: the .cpp and .h files git tracks. Not covered: the generated
# reference tables (*.inc, written by the Python scripts beside them), the
# X-macro lists (*.def: one macro call a line, which the formatter would fold
# into runs of calls), the Bison and flex grammars (*.y, *.l: not C++), and
# whatever the build writes (not tracked).
# The layout the formatter chooses changes between its versions: the check
# is made with the Debian 12 clang-format (version 14) that
# tools/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null || { echo "format: clang-format is missing (tools/install-deps.sh)" >&2; exit 1; }

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
jobs=$(nproc)

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$jobs" clang-format -i
  exit 0
fi

# The files that differ, found in parallel (sed -u writes each name whole,
# so the lines of the batches do not mix); then each one's difference.
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 50 -P "$jobs" sh -c 'clang-format --dry-run "$@" 2>&1 |
    sed -un "s/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p"' sh | sort -u)
if [ ${#differ[@]} -eq 0 ]; then
  echo "format: ${#files[@]} files as clang-format lays them out"
  exit 0
fi
for f in "${differ[@]}"; do
  clang-format "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" - || true
done
echo "format: ${#differ[@]} of ${#files[@]} files differ from clang-format's layout; 'make format' rewrites them" >&2
exit 1
