#pragma once
// The object-tree tests' view of an HDF5 file, printed in the same form as
// models/objtree/make_objtree_fixtures.py prints h5py's view of it.

#include <string>

namespace objtreetest {
/// Every group, dataset and attribute below the first root member, with
/// types, shapes, storage and values.
std::string DumpFile(const std::string& path);
}  // namespace objtreetest
