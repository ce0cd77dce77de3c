#pragma once
/// Helpers of the motion-file reader tests: the real files of the shared
/// data folder, and opening a reader on a file or on bytes in memory.

#include <cstdio>
#include <memory>
#include <string>

#include "math/dataio/C3DReader.h"
#include "math/dataio/TRCReader.h"

namespace osmira::test {

/// $OSMIRA_REALDATA/<relative>, or empty when the folder or file is absent.
std::string RealDataFile(const std::string& relative);

/// The path as the reader takes it (UTF-16).
std::u16string WidePath(const std::string& utf8);

/// A reader opened on the file; the error of Open goes to *error.
template <class Reader>
std::unique_ptr<Reader> OpenFile(const std::string& path, t_ErrVal* error) {
  auto reader = std::make_unique<Reader>();
  t_ErrVal e = reader->Open(WidePath(path));
  if (error) *error = e;
  return reader;
}

/// A reader opened on a memory stream over its own copy of the bytes; the
/// reader goes first, so the stream never outlives its buffer.
template <class Reader>
struct InMemory {
  std::string bytes;
  std::unique_ptr<Reader> reader = std::make_unique<Reader>();
  t_ErrVal error;
  Reader* operator->() const { return reader.get(); }
};

template <class Reader>
std::unique_ptr<InMemory<Reader>> OpenBytes(const std::string& bytes) {
  auto m = std::make_unique<InMemory<Reader>>();
  m->bytes = bytes;
  // A memory stream cannot be empty; the null device is.
  FILE* f = bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(m->bytes.data(), m->bytes.size(), "rb");
  m->error = m->reader->OpenStream(f);
  return m;
}

}  // namespace osmira::test

#define SKIP_WITHOUT(path) \
  if ((path).empty()) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)"
