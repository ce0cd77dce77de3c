// Stand-ins for the Python plug-in, built three ways for the tests of the
// plug-in's choice: without IOsmira_CreateAPyEx (FAKE_NO_CREATE), with a
// version function that throws (FAKE_VERSION_THROWS), and whole. The whole
// one answers the status its function name asks for ("Status4"), and
// "Echo" writes the request record into the Return string.

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "extensions/include/osmira/IOsmira.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_VERSION_THROWS
EXPORT int IOsmira_GetIAPyExVersion() { return 1; }
#else
EXPORT int IOsmira_GetIAPyExVersion() { throw std::runtime_error("no version"); }
#endif

#ifndef FAKE_NO_CREATE
namespace {

class Status final : public IOsmira::IAPyExStatus {
 public:
  int GetCode() const override { return code; }
  const char* GetMessage() const override { return text.empty() ? nullptr : text.c_str(); }
  int code = 0;
  std::string text;
};

class Fake final : public IOsmira::IAPyEx {
 public:
  bool Initialise(const wchar_t*) override {
    if (std::getenv("OSMIRA_FAKE_PYTHON_ABORT")) std::abort();
    return true;
  }

  IOsmira::IAPyExStatus* Call(const IOsmira::APyExRequest* request, IOsmira::IAData* returnData,
                              IOsmira::IAData** arguments, int count) override {
    const std::string name = request->functionName;
    status_.text.clear();
    status_.code = 0;
    if (name == "Echo") {
      const std::string text = std::string(request->moduleFile) + "|" + request->functionName + "|" +
                               request->completeName + "|" +
                               (request->declarationFile ? request->declarationFile : "(null)") + ":" +
                               std::to_string(request->declarationLine) + "|" + request->callFile + "|" +
                               std::to_string(count) + "|" + std::to_string(arguments[0]->GetNElements());
      returnData->SetString(text.c_str(), 0);
    } else if (name.rfind("Status", 0) == 0) {
      const std::string code = name.substr(6);
      status_.code = code == "Minus1" ? -1 : std::stoi(code);
      status_.text = "text of " + code;
      returnData->SetFloat(99.0, 0);  // what a failed call must not pass off as its result
    }
    return &status_;
  }

 private:
  Status status_;
};

}  // namespace

EXPORT IOsmira::IAPyEx* IOsmira_CreateAPyEx() {
  static Fake fake;
  return &fake;
}
#endif
