#pragma once
// The script side of the fuzz harnesses: the libraries and the standard
// application started once per process, models loaded from a file held in
// memory, and a small loaded model whose values the value-file harnesses set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VynFolder;
class VynValue;

namespace fuzzmodel {

/// An anonymous file in memory; the program's file reading opens it by its
/// /proc path as the regular file it is, so no input touches the disk.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  /// Makes the bytes the whole file; false when it cannot.
  bool Write(const uint8_t* data, size_t size);
  bool Write(const std::string& text) { return Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

/// Quiet output, the libraries and the application.
void StartScript();

/// Loads the bytes as the whole model file, as the console's load does: a
/// refusal is caught, anything else escapes to the fuzzer. The model stays
/// loaded until CloseModel.
void LoadModel(const uint8_t* data, size_t size);
void CloseModel();

/// The Main folder of a small model with settable values of every plain
/// type, loaded on the first call; null when that load failed.
VynFolder* LoadedRoot();
/// Its settable values, in a fixed order.
const std::vector<VynValue*>& SettableValues();

}  // namespace fuzzmodel
