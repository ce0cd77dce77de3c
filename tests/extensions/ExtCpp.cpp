// A C++ extension: the interface as a class, and an exception that must not
// leave the call.
#include <stdexcept>
#include <string>

#include "extensions/include/osmira/IOsmira.h"

using IOsmira::IAData;

extern "C" {

// Return = t repeated n times.
bool Repeat(IAData* ret, IAData** args) {
  const char* text = nullptr;
  int count = 0;
  if (!args[0] || !args[1] || args[2]) return false;
  if (args[0]->GetString(&text, 0) != IOsmira::kDataOk || args[1]->GetInt(&count, 0) != IOsmira::kDataOk) return false;
  std::string joined;
  for (int i = 0; i < count; ++i) joined += text;
  // Data the program owns is refused by the release and stays usable.
  IOsmira_ReleaseIAData(ret);
  return ret->SetString(joined.c_str(), 0) == IOsmira::kDataOk;
}

bool Throws(IAData*, IAData**) { throw std::runtime_error("thrown by the extension"); }

}  // extern "C"
