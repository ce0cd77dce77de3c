#!/bin/sh
# Usage: check_exports.sh <program>. Fails unless the program's dynamic
# symbol table defines both extension exports and no C++ symbol of its own.
symbols=$(nm -D --defined-only "$1") || exit 1
for name in IOsmira_CreateEmptyIAData IOsmira_ReleaseIAData; do
  echo "$symbols" | grep -q " T $name\$" || { echo "missing export $name"; exit 1; }
done
# Left out: versioned symbols (name@VERSION, other libraries' data the
# program holds copies of) and the inline code of the standard library, of
# OpenSceneGraph (osg::, osgManipulator:: and the others) and of VTK
# (vtkPointSet:: and the others), which the linker exports because their
# shared libraries refer to it.
own=$(echo "$symbols" | awk '{print $NF}' | grep "^_Z" | grep -v "@" | c++filt |
  sed -E 's/^(typeinfo name for |typeinfo for |vtable for |guard variable for |VTT for |non-virtual thunk to |virtual thunk to )//' |
  awk '{ head = $0; sub(/\(.*/, "", head); if (head !~ /std::|__gnu_cxx::|^osg[A-Za-z]*::|^vtk[A-Za-z0-9]*::|^operator (new|delete)/) print }')
if [ -n "$own" ]; then
  echo "C++ symbols of the program exported:"; echo "$own" | head; exit 1
fi
echo "exports: IOsmira_CreateEmptyIAData IOsmira_ReleaseIAData"
