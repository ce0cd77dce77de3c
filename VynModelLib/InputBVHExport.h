#pragma once
/// The model text of a BVH file for "Save as VynScript": a Header file with
/// the counts and frame time, a Groups file with one folder per joint (offset,
/// channel names and every raw frame), and a main file that includes both
/// inside a folder named like the input.

#include <string>

namespace AMath::DataIO {
class CBVHReader;
}

namespace bvhinput {

/// The three files of an export to path; includeBase is the name the main
/// file includes the others by. All three lie in the folder of path, so the
/// includes resolve wherever the process runs.
struct ExportFiles {
  std::string header;
  std::string groups;
  std::string main;
  std::string includeBase;
};

ExportFiles ExportFileNames(const std::string& path);

std::string HeaderFileText(const AMath::DataIO::CBVHReader& reader);
std::string GroupsFileText(const AMath::DataIO::CBVHReader& reader);
std::string MainFileText(const std::string& inputName, const std::string& includeBase);

/// Writes the three files; null on success, else the text of the file that
/// could not be opened (nothing is written after it).
const char* WriteExportFiles(const AMath::DataIO::CBVHReader& reader, const std::string& inputName,
                             const ExportFiles& files);

}  // namespace bvhinput
