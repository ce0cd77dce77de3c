#pragma once
// A model of one BVH input, written for each case: the file (or its text)
// and the members the case adds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace bvhtest {

class BVHInputTest : public modellibtest::ModelLibModelTest {
 protected:
  /// Loads Main holding one BVH input of file with the extra members; the
  /// header of a thrown message, "" when none.
  std::string LoadFile(const std::string& file, const std::string& members) {
    const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "input_bvh.vyn";
    std::ofstream(model) << "Main = {\n  VynInputBVH BVH = {\n    FileName = \"" << file
                         << "\";\n    RotationScale = pi/180;\n"
                         << members << "  };\n};\n";
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
    std::filesystem::remove(model);
    return header;
  }

  /// As LoadFile, with the BVH file's text.
  std::string LoadText(const std::string& text, const std::string& members) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "input.bvh";
    std::ofstream(file) << text;
    const std::string header = LoadFile(file.string(), members);
    std::filesystem::remove(file);
    return header;
  }

  /// The elements of the value at path below Main, integers as doubles.
  std::vector<double> Values(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    std::vector<double> out;
    if (!value) {
      ADD_FAILURE() << "no value " << path;
      return out;
    }
    for (int i = 0; i < value->GetData()->GetNumberOfElements(); ++i) {
      double v = 0.0;
      int n = 0;
      if (value->GetData()->GetDouble(v, i) != 0 && value->GetData()->GetInt(n, i) == 0) v = n;
      out.push_back(v);
    }
    return out;
  }
};

}  // namespace bvhtest
