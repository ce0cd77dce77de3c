// The file path functions: the path texts a file value keeps, per element,
// in POSIX form; nothing is looked up, opened or extracted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/FileData.h"
#include "tests/VynStd/FnModel.h"

namespace {

// File data of the given names, each relative to the reference folder.
std::unique_ptr<AFileData> FilesIn(const char* folder, const std::vector<const char*>& names) {
  auto data = std::make_unique<AFileData>();
  // The -2 closes the list of extents. The dimensions are set before the elements, which are then
  // addressed by a flat index.
  const int32_t shape[] = {static_cast<int32_t>(names.size()), -2};
  data->SetDimensions(shape);
  for (size_t i = 0; i < names.size(); ++i) {
    data->SetFileName(ACollectedStr::Get(names[i]), static_cast<int>(i));
    data->SetBaseFolder(ACollectedStr::Get(folder), static_cast<int>(i));
  }
  return data;
}

// name is the text given to the file value; the other three are the expected answers with
// /Models/Walk as the reference folder.
struct Case {
  const char* name;
  const char* complete;
  const char* relative;
  const char* fileName;
};

class FnFilePath : public ::testing::TestWithParam<Case> {};

TEST_P(FnFilePath, GivesThePathTextsOfTheElement) {
  fntest::FnModel model;
  const auto files = FilesIn("/Models/Walk", {GetParam().name});
  // FilesIn makes an array even of a single name, so the answer is a VynString[1] and not a
  // scalar.
  const auto quoted = [](const char* text) { return std::string("VynString[1] {\"") + text + "\"}"; };
  EXPECT_EQ(fntest::Call("FilePathCompleteOf", {files.get()}), quoted(GetParam().complete));
  EXPECT_EQ(fntest::Call("FilePathRelativeOf", {files.get()}), quoted(GetParam().relative));
  EXPECT_EQ(fntest::Call("FilePathReferenceOf", {files.get()}), quoted("/Models/Walk"));
  EXPECT_EQ(fntest::Call("FilePathNameOf", {files.get()}), quoted(GetParam().fileName));
  EXPECT_EQ(fntest::Call("FileNameOf", {files.get()}), quoted(GetParam().fileName));
}

// Names are joined to the reference folder and then reduced as text: /Models/Walk/../Shared
// becomes /Models/Shared, and ./a/../b.txt becomes b.txt. Backslashes turn into slashes. An
// absolute name ignores the folder for its complete path, and its relative path first climbs out
// of /Models/Walk with two "../".
const Case kCases[] = {
    {"data/trial.c3d", "/Models/Walk/data/trial.c3d", "data/trial.c3d", "trial.c3d"},
    {"../Shared/geometry.stl", "/Models/Shared/geometry.stl", "../Shared/geometry.stl", "geometry.stl"},
    {"data\\trial.c3d", "/Models/Walk/data/trial.c3d", "data/trial.c3d", "trial.c3d"},
    {"./a/../b.txt", "/Models/Walk/b.txt", "b.txt", "b.txt"},
    // Names compare exactly: another case is another folder.
    {"/models/walk/x.txt", "/models/walk/x.txt", "../../models/walk/x.txt", "x.txt"},
    // A link answers the paths of the linked document.
    {"doc.xml#xpointer(/a/b)", "/Models/Walk/doc.xml", "doc.xml", "doc.xml"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnFilePath, ::testing::ValuesIn(kCases));

TEST(FnFilePathData, ALinkIsNotExtracted) {
  fntest::FnModel model;
  auto files = FilesIn("/Models/Walk", {"doc.xml#xpointer(/a/b)"});
  // The answers are dropped, as only the effect on the record counts: no call may mark it as
  // extracted or leave a file at its local path.
  for (const char* function : {"FilePathCompleteOf", "FilePathRelativeOf", "FilePathNameOf", "FilePathReferenceOf"})
    fntest::Call(function, {files.get()});
  EXPECT_FALSE(files->UpdRecord(0).materialised);
  EXPECT_FALSE(std::filesystem::exists(files->UpdRecord(0).completeLocalPath.CStr()));
}

TEST(FnFilePathData, KeepsTheShapeOfTheArgument) {
  fntest::FnModel model;
  auto files = std::make_unique<AFileData>();
  const int32_t shape[] = {2, 2, -2};
  files->SetDimensions(shape);
  const char* names[] = {"a.txt", "b/c.txt", "d.txt", "e.txt"};
  for (int i = 0; i < 4; ++i) {
    files->SetFileName(ACollectedStr::Get(names[i]), i);
    files->SetBaseFolder(ACollectedStr::Get("/m"), i);
  }
  EXPECT_EQ(fntest::Call("FilePathNameOf", {files.get()}),
            "VynString[2][2] {{\"a.txt\", \"c.txt\"}, {\"d.txt\", \"e.txt\"}}");
}

// In a model the reference folder is the folder of the model file.
TEST(FnFilePathModel, NamesAreRelativeToTheModelFile) {
  // The expected texts rely on the model file lying in the temporary folder. The test creates no
  // data/trial.c3d there, because only path texts are asked for.
  const std::string folder = std::filesystem::temp_directory_path().lexically_normal().string();
  const std::string declarations = "VynFile f = \"data/trial.c3d\";\n";
  // Each call uses a model of its own, which ends with the statement; the returned text is a
  // separate string and outlives it.
  const auto result = [](const std::string& text) { return fntest::FnModel().Result(text); };
  EXPECT_EQ(result(declarations + "VynString r = FilePathCompleteOf(f);"),
            "VynString \"" + folder + "/data/trial.c3d\"");
  EXPECT_EQ(result(declarations + "VynString r = FilePathRelativeOf(f);"), "VynString \"data/trial.c3d\"");
  EXPECT_EQ(result(declarations + "VynString r = FilePathReferenceOf(f);"), "VynString \"" + folder + "\"");
  EXPECT_EQ(result("VynFile f = {\"a.txt\", \"b.txt\", \"c.txt\"}; VynString r = FileNameOf(f);"),
            "VynString[3] {\"a.txt\", \"b.txt\", \"c.txt\"}");
}

// A string becomes a file when it initialises a VynFile, as in the test above. Passed directly it
// is refused, however much it looks like a path.
TEST(FnFilePathModel, AStringIsNotAFile) {
  fntest::FnModel model;
  const std::string result = model.Result("VynString r = FilePathNameOf(\"a.txt\");");
  EXPECT_NE(result.find("Illegal function argument list 'FilePathNameOf'"), std::string::npos) << result;
}

}  // namespace
