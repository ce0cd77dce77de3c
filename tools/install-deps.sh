#!/usr/bin/env bash
# Installs every Debian package Osmira builds, tests or runs with.
# Safe to call on every build: when all packages are present it returns at once.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential cmake ninja-build ccache bison flex pkg-config git
  # the linker: the test programs link in well under half GNU ld's time
  lld
  # the source layout check (tools/format.sh)
  clang-format
  # tests and benchmarks (Eigen: reference results of the expression kernels)
  libgtest-dev libgmock-dev googletest libbenchmark-dev rhash libeigen3-dev
  # rigid-body references of the segment tests and the inverse-dynamics peer
  python3-pykdl liborocos-kdl-dev
  # fuzzing the file readers (libFuzzer)
  clang libclang-rt-14-dev
  # Boost: files, locale, stack traces, processes, threads
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-locale-dev
  libboost-thread-dev libboost-stacktrace-dev
  # data files and documents
  libhdf5-dev hdf5-tools libxml2-dev libxml2-utils
  # the object-tree benchmark runs h5py beside its own layouts
  python3-h5py
  # the chart's plotting scripts are run by their tests
  python3-matplotlib
  # numerics
  libopenblas-dev liblapacke-dev libsuitesparse-dev libmumps-seq-dev
  # geometry and scene graph
  libvtk9-dev libopenscenegraph-dev
  # the fonts that scene texts resolve their family names to
  fonts-liberation2 fonts-dejavu-core
  # the landmark and bounding-box references are written with VTK's own Python
  python3-vtk9
  # facet counts of the STL fixtures are confirmed by admesh
  admesh
  # the radial-basis benchmark runs SciPy beside it; the STL-function
  # references read facet corners with numpy-stl
  python3-scipy python3-stl
  # extensions, databases, offscreen rendering and image files
  python3-dev python3-numpy unixodbc-dev libsqliteodbc sqlite3 xvfb libosmesa6-dev
  libpng-dev libjpeg-dev libtiff-dev libgif-dev
  # camera-recorder pictures: Mesa's software OpenGL on Xvfb; the rendering
  # tests read the files back with Pillow
  libgl1-mesa-dri libglx-mesa0 python3-pil
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run this script as root to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
