/*
 * Opens and creates HDF5 files and groups, lists group members and transfers attributes. Most
 * operations run the C++ interface inside GuardedHDF5, which fills errorText_, while the existence
 * tests use ProbeHDF5 and leave it untouched. Member listing and the kind lookup by name call the
 * C interface, which reports by return code, so they switch off the printing and set the text
 * themselves. Functions that open a file by name for reading first consult NonRegularFileReason,
 * then open it read-only. Writing goes through RecreateGroup, which replaces an existing group
 * instead of merging into it.
 */
#include "math/HDF5GroupObject.h"

#include <filesystem>

#include "base/FileRead.h"
#include "math/HDF5Guarded.h"

namespace AMath::DataIO {

// Both guards and the probe call this before their work, so no start-up call is needed and
// printing switched on in between is switched off again.
void SilenceHDF5Errors() { H5::Exception::dontPrint(); }

bool CHDF5GroupObject::ReadFromFile(const std::string&, const std::string&) { return false; }

int CHDF5GroupObject::WriteToFile(const std::string& fileName, const std::string& parentPath, const std::string& name) {
  GuardedHDF5(errorText_, [&] {
    // An existing file is opened for update so that its other groups survive; truncating mode
    // serves only to create a missing one.
    H5::H5File file(fileName, FileExists(fileName) ? H5F_ACC_RDWR : H5F_ACC_TRUNC);
    H5::Group group = RecreateGroup(file, parentPath, name);
    // HDF5 by default keeps a file open while an object in it is open, so the group is closed
    // before the file.
    group.close();
    file.close();
  });
  return 0;
}

H5::Group CHDF5GroupObject::CreateFile(const std::string& fileName, const std::string& parentPath,
                                       const std::string& name) {
  return GuardedHDF5(errorText_, H5::Group(), [&] {
    H5::H5File file(fileName, H5F_ACC_TRUNC);
    // Missing parent groups are not created along the way, and the file has just been emptied, so
    // the parent must be empty or the root. The returned group keeps the file open after the local
    // handle is gone.
    return file.createGroup(parentPath + "/" + name);
  });
}

H5::Group CHDF5GroupObject::CreateGroup(H5::H5File& file, const std::string& path) {
  return GuardedHDF5(errorText_, H5::Group(), [&] { return file.createGroup(path); });
}

H5::Group CHDF5GroupObject::CreateGroup(const H5::Group& location, const std::string& path) {
  return GuardedHDF5(errorText_, H5::Group(), [&] { return location.createGroup(path); });
}

H5::Group CHDF5GroupObject::RecreateGroup(H5::H5File& file, const std::string& parentPath, const std::string& name) {
  const std::string path = parentPath + "/" + name;
  return GuardedHDF5(errorText_, H5::Group(), [&] {
    // An empty parent stands for the root: parent "" and name "B" test "/" and then replace "/B",
    // while parent "/A" tests "/A" and replaces "/A/B". Testing first makes a missing parent a
    // quiet empty handle, where createGroup would throw.
    if (!GroupExists(file, parentPath.empty() ? "/" : parentPath)) return H5::Group();
    // The second test catches a name taken by something other than a group, such as a data set,
    // which would otherwise make createGroup fail.
    if (GroupExists(file, path) || file.nameExists(path)) file.unlink(path);
    return file.createGroup(path);
  });
}

H5::Group CHDF5GroupObject::OpenGroup(const H5::Group& location, const std::string& path) {
  return GuardedHDF5(errorText_, H5::Group(), [&] { return location.openGroup(path); });
}

H5::Group CHDF5GroupObject::OpenGroupInFile(const std::string& fileName, const std::string& path) {
  // A refused file name gives the empty handle without touching the error text.
  if (NonRegularFileReason(fileName)) return H5::Group();
  return GuardedHDF5(errorText_, H5::Group(), [&] {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    return file.openGroup(path);
  });
}

bool CHDF5GroupObject::GroupExists(const H5::H5File& file, const std::string& path) {
  // False also when the path names something that is not a group, since openGroup throws for it.
  return ProbeHDF5([&] {
    H5::Group group = file.openGroup(path);
    group.close();
    return true;
  });
}

bool CHDF5GroupObject::GroupExistsInFile(const std::string& fileName, const std::string& path) {
  if (NonRegularFileReason(fileName)) return false;
  return ProbeHDF5([&] {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    return GroupExists(file, path);
  });
}

bool CHDF5GroupObject::CanOpenFile(const std::string& fileName) {
  // HDF5 would wait in its open for a writer to a pipe.
  if (NonRegularFileReason(fileName)) return false;
  return ProbeHDF5([&] {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    file.close();
    return true;
  });
}

bool CHDF5GroupObject::FileExists(const std::string& path) {
  // With the error code the test does not throw on a file-system error; it then answers false. A
  // directory counts as existing.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

uint64_t CHDF5GroupObject::GetNumObjects(const H5::Group& location) {
  // The fallback 0 equals the count of an empty group; only the error text tells them apart.
  return GuardedHDF5(errorText_, 0, [&] { return location.getNumObjs(); });
}

std::string CHDF5GroupObject::GetObjectName(const H5::Group& location, uint64_t index) {
  // The index counts links of every type, whereas GetObjectNames keeps hard links only, so a
  // position in that list is not a valid index here.
  return GuardedHDF5(errorText_, std::string(), [&] { return location.getObjnameByIdx(index); });
}

std::string CHDF5GroupObject::GetObjectNameInFile(const std::string& fileName, uint64_t index) {
  if (NonRegularFileReason(fileName)) return std::string();
  return GuardedHDF5(errorText_, std::string(), [&] {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    H5::Group root = file.openGroup("/");
    return root.getObjnameByIdx(index);
  });
}

std::string CHDF5GroupObject::GetObjectKind(const H5::Group& location, uint64_t index) {
  // The explicit return type is needed because the branches return string literals and a
  // std::string.
  return GuardedHDF5(errorText_, std::string(), [&]() -> std::string {
    switch (location.childObjType(index)) {
      case H5O_TYPE_GROUP:
        return "Group";
      case H5O_TYPE_DATASET:
        return "DataSet";
      default:
        return std::string();
    }
  });
}

// Only hard links are members: a soft or external link in a crafted file
// would make the loader open whatever path the file names.
std::vector<std::string> CHDF5GroupObject::GetObjectNames(const H5::Group& location) {
  SilenceHDF5Errors();
  std::vector<std::string> names;
  // The C interface takes a plain function pointer, so the lambda captures nothing and receives
  // the vector through its last argument. Returning 0 continues the iteration; another value would
  // stop it.
  auto collect = [](hid_t, const char* name, const H5L_info_t* info, void* out) -> herr_t {
    if (info->type == H5L_TYPE_HARD) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
    return 0;
  };
  // A failure can come after some names were collected; clearing them keeps a partial list from
  // passing for the whole group.
  if (H5Literate(location.getId(), H5_INDEX_NAME, H5_ITER_INC, nullptr, collect, &names) < 0) {
    errorText_ = "The members of the group cannot be listed";
    names.clear();
  }
  return names;
}

std::string CHDF5GroupObject::GetObjectKindByName(const H5::Group& location, const std::string& name) {
  SilenceHDF5Errors();
  H5O_info_t info;
  // Only the basic fields are requested, which include the type. They are filled only on success,
  // so the status is checked before the switch.
  if (H5Oget_info_by_name2(location.getId(), name.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
    errorText_ = "The kind of member " + name + " cannot be read";
    return std::string();
  }
  // A member of another kind, such as a named data type, gives the empty text without setting an
  // error, unlike the failed lookup above.
  switch (info.type) {
    case H5O_TYPE_GROUP:
      return "Group";
    case H5O_TYPE_DATASET:
      return "DataSet";
    default:
      return std::string();
  }
}

H5::DataSet CHDF5GroupObject::OpenDataSet(const H5::Group& location, const std::string& name) {
  return GuardedHDF5(errorText_, H5::DataSet(), [&] { return location.openDataSet(name); });
}

int CHDF5GroupObject::GetNumAttributes(const H5::H5Object& location) {
  return GuardedHDF5(errorText_, 0, [&] { return location.getNumAttrs(); });
}

H5::Attribute CHDF5GroupObject::OpenAttribute(const H5::H5Object& location, unsigned index) {
  return GuardedHDF5(errorText_, H5::Attribute(), [&] { return location.openAttribute(index); });
}

std::string CHDF5GroupObject::GetAttributeName(const H5::Attribute& attribute) {
  return GuardedHDF5(errorText_, std::string(), [&] { return attribute.getName(); });
}

uint64_t CHDF5GroupObject::GetAttributeSize(const H5::Attribute& attribute) {
  return GuardedHDF5(errorText_, 0, [&] { return attribute.getStorageSize(); });
}

// The result is built in a local string and assigned as the last step, so an exception on the way
// leaves the caller's text alone.
void CHDF5GroupObject::ReadStringAttribute(const H5::Attribute& attribute, std::string& text) {
  GuardedHDF5(errorText_, [&] {
    // One string only: a conversion of several elements would write past
    // a buffer sized for one.
    if (attribute.getSpace().getSimpleExtentNpoints() != 1) {
      errorText_ = "Attribute " + attribute.getName() + " does not hold a single string";
      return;
    }
    const H5::StrType stored = attribute.getStrType();
    std::string value;
    if (stored.isVariableStr()) {
      // What h5py writes for a Python str.
      H5::StrType type(H5::PredType::C_S1, H5T_VARIABLE);
      // HDF5 does not convert between character sets, and C_S1 starts as ASCII; without the stored
      // set a UTF-8 attribute could not be read.
      type.setCset(stored.getCset());
      attribute.read(type, value);
    } else {
      // Read in zero padding: a terminated memory type of the storage size
      // would have the conversion put its terminator over the last
      // character of a text written without one (NULLPAD, SPACEPAD).
      const size_t size = stored.getSize();
      // A string type must have a positive size, so 0 is raised to 1 here and for the buffer,
      // which has to match the type's length.
      H5::StrType type(H5::PredType::C_S1, size == 0 ? 1 : size);
      type.setStrpad(H5T_STR_NULLPAD);
      type.setCset(stored.getCset());
      // With a stored size of 5, an unterminated "hello" keeps all five characters, and "ab"
      // followed by three zeros is cut to "ab" at the end.
      value.assign(size == 0 ? 1 : size, '\0');
      attribute.read(type, value.data());
    }
    // A fixed-size string may carry a terminator or padding zeros.
    text = value.substr(0, value.find('\0'));
  });
}

bool CHDF5GroupObject::WriteAttribute(H5::H5Object& location, const std::string& name, const H5::DataType& type,
                                      const void* value) {
  return GuardedHDF5(errorText_, false, [&] {
    // The attribute is always scalar, so value points to one element of the type. A name already
    // in use on the location makes the creation throw and the result false.
    H5::Attribute attribute = location.createAttribute(name, type, H5::DataSpace(H5S_SCALAR));
    attribute.write(type, value);
    return true;
  });
}

}  // namespace AMath::DataIO
