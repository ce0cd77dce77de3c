#include "math/HDF5GroupObject.h"

#include <H5Cpp.h>

#include <filesystem>

namespace AMath::DataIO {

void SilenceHDF5Errors() { H5::Exception::dontPrint(); }

bool CHDF5GroupObject::ReadFromFile(const std::string&, const std::string&) { return false; }

int CHDF5GroupObject::WriteToFile(const std::string& fileName, const std::string& parentPath, const std::string& name) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, FileExists(fileName) ? H5F_ACC_RDWR : H5F_ACC_TRUNC);
    H5::Group group = RecreateGroup(file, parentPath, name);
    group.close();
    file.close();
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return 0;
}

H5::Group CHDF5GroupObject::CreateFile(const std::string& fileName, const std::string& parentPath,
                                       const std::string& name) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_TRUNC);
    return file.createGroup(parentPath + "/" + name);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

H5::Group CHDF5GroupObject::CreateGroup(H5::H5File& file, const std::string& path) {
  SilenceHDF5Errors();
  try {
    return file.createGroup(path);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

H5::Group CHDF5GroupObject::CreateGroup(const H5::Group& location, const std::string& path) {
  SilenceHDF5Errors();
  try {
    return location.createGroup(path);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

H5::Group CHDF5GroupObject::RecreateGroup(H5::H5File& file, const std::string& parentPath, const std::string& name) {
  SilenceHDF5Errors();
  const std::string path = parentPath + "/" + name;
  try {
    if (!GroupExists(file, parentPath.empty() ? "/" : parentPath)) return H5::Group();
    if (GroupExists(file, path) || file.nameExists(path)) file.unlink(path);
    return file.createGroup(path);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

H5::Group CHDF5GroupObject::OpenGroup(const H5::Group& location, const std::string& path) {
  SilenceHDF5Errors();
  try {
    return location.openGroup(path);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

H5::Group CHDF5GroupObject::OpenGroupInFile(const std::string& fileName, const std::string& path) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    return file.openGroup(path);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Group();
}

bool CHDF5GroupObject::GroupExists(const H5::H5File& file, const std::string& path) {
  SilenceHDF5Errors();
  try {
    H5::Group group = file.openGroup(path);
    group.close();
    return true;
  } catch (const H5::Exception&) {
    return false;
  }
}

bool CHDF5GroupObject::GroupExistsInFile(const std::string& fileName, const std::string& path) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    return GroupExists(file, path);
  } catch (const H5::Exception&) {
    return false;
  }
}

bool CHDF5GroupObject::CanOpenFile(const std::string& fileName) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    file.close();
    return true;
  } catch (const H5::Exception&) {
    return false;
  }
}

bool CHDF5GroupObject::FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

uint64_t CHDF5GroupObject::GetNumObjects(const H5::Group& location) {
  SilenceHDF5Errors();
  try {
    return location.getNumObjs();
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return 0;
}

std::string CHDF5GroupObject::GetObjectName(const H5::Group& location, uint64_t index) {
  SilenceHDF5Errors();
  try {
    return location.getObjnameByIdx(index);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return std::string();
}

std::string CHDF5GroupObject::GetObjectNameInFile(const std::string& fileName, uint64_t index) {
  SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    H5::Group root = file.openGroup("/");
    return root.getObjnameByIdx(index);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return std::string();
}

std::string CHDF5GroupObject::GetObjectKind(const H5::Group& location, uint64_t index) {
  SilenceHDF5Errors();
  try {
    switch (location.childObjType(index)) {
      case H5O_TYPE_GROUP:
        return "Group";
      case H5O_TYPE_DATASET:
        return "DataSet";
      default:
        return std::string();
    }
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return std::string();
}

// Only hard links are members: a soft or external link in a crafted file
// would make the loader open whatever path the file names.
std::vector<std::string> CHDF5GroupObject::GetObjectNames(const H5::Group& location) {
  SilenceHDF5Errors();
  std::vector<std::string> names;
  auto collect = [](hid_t, const char* name, const H5L_info_t* info, void* out) -> herr_t {
    if (info->type == H5L_TYPE_HARD) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
    return 0;
  };
  if (H5Literate(location.getId(), H5_INDEX_NAME, H5_ITER_INC, nullptr, collect, &names) < 0) {
    errorText_ = "The members of the group cannot be listed";
    names.clear();
  }
  return names;
}

std::string CHDF5GroupObject::GetObjectKindByName(const H5::Group& location, const std::string& name) {
  SilenceHDF5Errors();
  H5O_info_t info;
  if (H5Oget_info_by_name2(location.getId(), name.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
    errorText_ = "The kind of member " + name + " cannot be read";
    return std::string();
  }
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
  SilenceHDF5Errors();
  try {
    return location.openDataSet(name);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::DataSet();
}

int CHDF5GroupObject::GetNumAttributes(const H5::H5Object& location) {
  SilenceHDF5Errors();
  try {
    return location.getNumAttrs();
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return 0;
}

H5::Attribute CHDF5GroupObject::OpenAttribute(const H5::H5Object& location, unsigned index) {
  SilenceHDF5Errors();
  try {
    return location.openAttribute(index);
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return H5::Attribute();
}

std::string CHDF5GroupObject::GetAttributeName(const H5::Attribute& attribute) {
  SilenceHDF5Errors();
  try {
    return attribute.getName();
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return std::string();
}

uint64_t CHDF5GroupObject::GetAttributeSize(const H5::Attribute& attribute) {
  SilenceHDF5Errors();
  try {
    return attribute.getStorageSize();
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return 0;
}

void CHDF5GroupObject::ReadStringAttribute(const H5::Attribute& attribute, std::string& text) {
  SilenceHDF5Errors();
  try {
    // One string only: a conversion of several elements would write past
    // a buffer sized for one.
    if (attribute.getSpace().getSimpleExtentNpoints() != 1) {
      errorText_ = "Attribute " + attribute.getName() + " does not hold a single string";
      return;
    }
    const size_t size = attribute.getStorageSize();
    H5::StrType type(H5::PredType::C_S1, size == 0 ? 1 : size);
    std::string value(size, '\0');
    if (size > 0) attribute.read(type, value.data());
    // A fixed-size string may carry a terminator or padding zeros.
    text = value.substr(0, value.find('\0'));
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
}

bool CHDF5GroupObject::WriteAttribute(H5::H5Object& location, const std::string& name, const H5::DataType& type,
                                      const void* value) {
  SilenceHDF5Errors();
  try {
    H5::Attribute attribute = location.createAttribute(name, type, H5::DataSpace(H5S_SCALAR));
    attribute.write(type, value);
    return true;
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return false;
}

}  // namespace AMath::DataIO
