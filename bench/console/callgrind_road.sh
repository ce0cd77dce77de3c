#!/bin/bash
# The instruction counts of the end-to-end road, read with callgrind on the
# program itself (the benchmark's times move with the machine's load, these
# do not): the program's start-up with an empty model, its start-up with the
# load of the 300-muscle body, and one frame of its inverse dynamics (a
# 60-frame run less a 20-frame run, over 40).
#
#   bench/console/callgrind_road.sh build/release/console/osmiracon [work folder]
#
# Needs valgrind and python3.
set -euo pipefail
program=$(realpath "$1")
work=${2:-$(mktemp -d)}
here=$(dirname "$(realpath "$0")")
mkdir -p "$work/f20" "$work/f60"
python3 "$here/make_end_to_end_models.py" "$work/f20" 20
python3 "$here/make_end_to_end_models.py" "$work/f60" 60

# The total instructions of osmiracon on a macro, in the work folder.
count() {
  local name=$1 macro=$2
  printf '%s' "$macro" > "$work/$name.vynmcr"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" \
    "$program" -ni -m "$name.vynmcr" > "$work/$name.log" 2>&1)
  # The whole report is read: a reader that stops early would fail the pipe.
  callgrind_annotate "$work/$name.callgrind" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done {gsub(",", "", $1); print $1; done = 1}'
}

empty=$(count empty 'load "f20/empty.vyn"
')
load=$(count load 'load "f20/body_k1.vyn"
')
run20=$(count run20 'load "f20/body_k1.vyn"
operation Main.Study.InverseDynamics
run
')
run60=$(count run60 'load "f60/body_k1.vyn"
operation Main.Study.InverseDynamics
run
')
echo "start-up, empty model:       $empty instructions"
echo "start-up with the body load: $load instructions"
echo "one frame:                   $(( (run60 - run20) / 40 )) instructions"
echo "callgrind files and logs in $work"
