#!/bin/sh
# Usage: check_exports.sh <program>. Fails unless the program's dynamic
# symbol table defines both extension exports and no C++ symbol.
symbols=$(nm -D --defined-only "$1") || exit 1
for name in IOsmira_CreateEmptyIAData IOsmira_ReleaseIAData; do
  echo "$symbols" | grep -q " T $name\$" || { echo "missing export $name"; exit 1; }
done
if echo "$symbols" | grep -q " _Z"; then
  echo "C++ symbols exported:"; echo "$symbols" | grep " _Z" | head; exit 1
fi
echo "$symbols"
