#pragma once
// The fixture of the design-study tests: runs an operation as the
// application does, reads values by path and keeps a scratch folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "VynScript/VynRefObject.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace designtest {

/// How often `part` stands in `text`.
inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

/// The numbers of a value object, or none when it is not a value.
inline std::vector<double> Elements(VynObject* object) {
  VynValue* value = AsVynValue(object);
  if (!value) return {};
  const AData* data = value->GetData();
  return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
}

class DesignRunTest : public loadtest::ModelTest {
 protected:
  /// `scratchPrefix` names the scratch folder, one per process so that test
  /// programs running side by side keep apart.
  explicit DesignRunTest(std::string scratchPrefix) : scratchPrefix_(std::move(scratchPrefix)) {}

  void TearDown() override {
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
  }

  template <class T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }
  double Number(const char* path) { return loadtest::NumberAt(Main(), path); }
  std::vector<double> Data(const char* path) { return Elements(Main().FindObject(path)); }

  // Runs the operation as the application does, without a worker; "" or the
  // header of what it threw. What it printed is kept in printed_.
  std::string Run(const char* path) {
    auto* operation = Find<VynOperation>(path);
    if (!operation) return std::string("no operation ") + path;
    return Capture([&] {
      operation->PrepareExecute();
      operation->Execute(nullptr);
    });
  }
  std::string Capture(const std::function<void()>& body) {
    std::string header;
    printed_ = loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader(body); });
    return header;
  }
  // A file of the test's own scratch folder.
  std::string Scratch(const std::string& name) {
    if (scratch_.empty()) {
      scratch_ = std::filesystem::temp_directory_path() / (scratchPrefix_ + std::to_string(getpid()));
      std::filesystem::create_directories(scratch_);
    }
    return (scratch_ / name).string();
  }

  std::string printed_;
  std::filesystem::path scratch_;

 private:
  std::string scratchPrefix_;
};

}  // namespace designtest
