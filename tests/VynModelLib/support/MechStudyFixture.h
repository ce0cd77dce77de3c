#pragma once
// The fixture of the mechanical-study tests: loads a fixture model or a
// model text, finds the study "Main.Study" and reads values by path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnOutputSearch.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace mechstudytest {

class MechStudyTest : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
  }

  VynMechStudyBase* Study(const char* path = "Study") {
    VynObject* object = Main().FindObject(path);
    return object != nullptr && object->IsKindOf(VynMechStudyBase::RuntimeClass())
               ? static_cast<VynMechStudyBase*>(object)
               : nullptr;
  }

  /// Loads a model given as text, written to a scratch file for the load
  /// and removed after it; "" or the header of the message the load threw.
  std::string LoadText(const std::string& text) {
    // One scratch file per process: test programs sharing this fixture run
    // side by side under CTest.
    const std::string path = testing::TempDir() + "mech_study_model_" + std::to_string(getpid()) + ".vyn";
    std::ofstream(path) << text << "\n";
    std::string header;
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, ""); }); });
    std::remove(path.c_str());
    return header;
  }

  double Number(const char* path) { return loadtest::NumberAt(Main(), path); }

  /// The recorded series of an output function: rows of its values.
  std::vector<std::vector<double>> Series(const char* path) {
    auto* function = dynamic_cast<VynOutputFun*>(Main().FindObject(path));
    EXPECT_NE(function, nullptr) << path;
    if (function == nullptr) return {};
    VynValue* series = function->EvaluateCall(nullptr, {});
    const std::vector<int32_t> extents = series->GetData()->GetDimensions()->GetExtents();
    const double* data = series->GetData()->GetDoubleData();
    std::vector<std::vector<double>> rows(static_cast<size_t>(extents[0]));
    const auto width = static_cast<size_t>(extents[1]);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].assign(data + i * width, data + (i + 1) * width);
    return rows;
  }

  /// What body writes to the log channels.
  static std::string CaptureLog(const std::function<void()>& body) { return loadtest::CaptureOutput(body); }
};

/// The objects' own names, separated by single spaces.
template <class T>
std::string Names(const std::vector<T*>& objects) {
  std::string out;
  for (const T* object : objects) out += (out.empty() ? "" : " ") + std::string(object->GetName().CStr());
  return out;
}

}  // namespace mechstudytest
