/*
 * Turns the content of an HDF5 file into indented text that a test can compare with a stored dump.
 * DumpFile opens the file read-only, lists the root members and hands the first to Walk, which
 * descends through the groups and describes each dataset. Compound datasets go on to Records and
 * the others to Values. One string stream is passed down by reference, so the order of the lines
 * is the order of the traversal. HDF5 exceptions are not caught here and reach the caller.
 */
#include "tests/VynStd/ObjectTreeDump.h"

#include <H5Cpp.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace objtreetest {
namespace {

// Calls itself for the members of a compound, giving for example
// "compound16{x@0:int32,y@8:float64}". Offsets and total size are printed too, so a change in
// padding shows up. Signed and unsigned integers of one width read the same.
std::string Describe(const H5::DataType& type) {
  switch (type.getClass()) {
    case H5T_COMPOUND: {
      const H5::CompType compound(type.getId());
      std::string out = "compound" + std::to_string(compound.getSize()) + "{";
      for (int i = 0; i < compound.getNmembers(); ++i) {
        if (i > 0) out += ",";
        out += compound.getMemberName(i) + "@" + std::to_string(compound.getMemberOffset(i)) + ":" +
               Describe(compound.getMemberDataType(i));
      }
      return out + "}";
    }
    case H5T_STRING:
      // A variable-length string has no fixed text length, so no size is printed for it.
      return type.isVariableStr() ? "vstring" : "string" + std::to_string(type.getSize());
    case H5T_FLOAT:
      return "float" + std::to_string(type.getSize() * 8);
    case H5T_INTEGER:
      return "int" + std::to_string(type.getSize() * 8);
    default:
      return "other";
  }
}

// Seventeen significant digits are enough to tell any two doubles apart: 0.1 prints as
// 0.10000000000000001, while 2 stays "2".
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Shape(const H5::DataSpace& space, bool maximum) {
  if (space.getSimpleExtentType() == H5S_SCALAR) return maximum ? "-" : "scalar";
  const int rank = space.getSimpleExtentNdims();
  std::vector<hsize_t> extents(rank), limits(rank);
  space.getSimpleExtentDims(extents.data(), limits.data());
  std::string out = "[";
  for (int i = 0; i < rank; ++i) {
    const std::vector<hsize_t>& list = maximum ? limits : extents;
    // H5S_UNLIMITED is the largest hsize_t and is printed as -1, so a growable list of three gives
    // "[3]" as shape and "[-1]" as maximum.
    out += (i ? ", " : "") + (list[i] == H5S_UNLIMITED ? std::string("-1") : std::to_string(list[i]));
  }
  return out + "]";
}

void Attributes(const H5::H5Object& object, const std::string& indent, std::ostringstream& out) {
  for (int i = 0; i < object.getNumAttrs(); ++i) {
    const H5::Attribute attribute = object.openAttribute(static_cast<unsigned>(i));
    const H5::DataType type = attribute.getDataType();
    std::string value(attribute.getStorageSize(), '\0');
    // A string type of size zero is not valid, so an attribute without storage is not read and
    // prints an empty value.
    if (!value.empty()) attribute.read(H5::StrType(H5::PredType::C_S1, value.size()), value.data());
    // Cuts the padding at the first zero byte; if there is none, find returns npos and the whole
    // text stays.
    value = value.substr(0, value.find('\0'));
    const bool scalar = attribute.getSpace().getSimpleExtentType() == H5S_SCALAR;
    out << indent << "@" << attribute.getName() << " " << Describe(type) << " " << (scalar ? "scalar" : "array")
        << " = " << value << "\n";
  }
}

/// The records as rows of their nine fields, read in the file's own layout
/// of five string pointers and four ints.
void Records(const H5::DataSet& dataset, const std::string& indent, std::ostringstream& out) {
  // Must match the record type in the file byte for byte, because the read below uses that type as
  // the memory type and converts nothing.
  struct Row {
    char* text[5];
    int32_t number[4];
  };
  const H5::CompType type(dataset.getDataType().getId());
  std::vector<Row> rows(dataset.getSpace().getSimpleExtentNpoints());
  dataset.read(rows.data(), type);
  for (Row& row : rows) {
    out << indent << "|";
    for (char* text : row.text) out << " " << (text ? text : "");
    for (int32_t number : row.number) out << " " << number;
    out << "\n";
  }
  // The library allocated the strings during the read. They are released only after printing, as
  // the rows merely point to them.
  H5Dvlen_reclaim(type.getId(), dataset.getSpace().getId(), H5P_DEFAULT, rows.data());
}

void Values(const H5::DataSet& dataset, const std::string& indent, std::ostringstream& out) {
  const H5::DataType type = dataset.getDataType();
  const size_t count = dataset.getSpace().getSimpleExtentNpoints();
  out << indent << "=";
  if (type.getClass() == H5T_FLOAT || type.getClass() == H5T_INTEGER) {
    // Integers are read as doubles too, which is exact up to 2^53, and are cast back so that they
    // print without an exponent.
    std::vector<double> values(count);
    dataset.read(values.data(), H5::PredType::NATIVE_DOUBLE);
    for (double v : values) out << " " << (type.getClass() == H5T_FLOAT ? Number(v) : std::to_string((long long)v));
  } else if (type.getClass() == H5T_STRING && type.isVariableStr()) {
    std::vector<char*> texts(count);
    dataset.read(texts.data(), type);
    for (char* text : texts) out << " " << (text ? text : "");
    H5Dvlen_reclaim(type.getId(), dataset.getSpace().getId(), H5P_DEFAULT, texts.data());
  }
  // Types that neither branch handles, such as fixed-length strings, leave just the "=" on the
  // line, as does an empty dataset.
  out << "\n";
}

void Walk(const H5::Group& group, const std::string& path, const std::string& indent, std::ostringstream& out) {
  out << indent << "G " << path << "\n";
  Attributes(group, indent + "  ", out);
  for (hsize_t i = 0; i < group.getNumObjs(); ++i) {
    const std::string name = group.getObjnameByIdx(i);
    const std::string child = path + "/" + name;
    // Whatever is not a group is opened as a dataset below.
    if (group.childObjType(i) == H5O_TYPE_GROUP) {
      Walk(group.openGroup(name), child, indent + "  ", out);
      continue;
    }
    const H5::DataSet dataset = group.openDataSet(name);
    const H5::DSetCreatPropList properties = dataset.getCreatePlist();
    // Stands for every layout other than chunked.
    std::string storage = "contiguous";
    if (properties.getLayout() == H5D_CHUNKED) {
      const H5::DataSpace space = dataset.getSpace();
      std::vector<hsize_t> chunk(space.getSimpleExtentNdims());
      properties.getChunk(static_cast<int>(chunk.size()), chunk.data());
      storage = "[";
      for (size_t k = 0; k < chunk.size(); ++k) storage += (k ? ", " : "") + std::to_string(chunk[k]);
      storage += "]";
    }
    const H5::DataSpace space = dataset.getSpace();
    out << indent << "  D " << child << " " << Describe(dataset.getDataType()) << " shape " << Shape(space, false)
        << " max " << Shape(space, true) << " " << storage << "\n";
    Attributes(dataset, indent + "    ", out);
    // Any compound dataset is taken to have the nine-field layout that Records expects.
    if (dataset.getDataType().getClass() == H5T_COMPOUND)
      Records(dataset, indent + "    ", out);
    else
      Values(dataset, indent + "    ", out);
  }
}

}  // namespace

std::string DumpFile(const std::string& path) {
  H5::H5File file(path, H5F_ACC_RDONLY);
  const H5::Group root = file.openGroup("/");
  std::ostringstream out;
  out << "root ";
  for (hsize_t i = 0; i < root.getNumObjs(); ++i) out << (i ? "," : "") << root.getObjnameByIdx(i);
  out << "\n";
  // The root needs at least one member, and the first must be a group; the others appear only in
  // the "root" line.
  const std::string first = root.getObjnameByIdx(0);
  Walk(root.openGroup(first), "/" + first, "", out);
  return out.str();
}

}  // namespace objtreetest
