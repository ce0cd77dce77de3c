// The closing of a model asks whether values were modified, also after a
// load that ran out of memory; that question must need no memory in
// proportion to the model. This binary replaces the global allocation
// functions so that a test can make every allocation fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "VynScript/VynMainFolder.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {
thread_local bool gRefuseAllocations = false;

void* Allocate(std::size_t size) {
  if (gRefuseAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return gRefuseAllocations ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return gRefuseAllocations ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (gRefuseAllocations) throw std::bad_alloc();
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class ModelCloseNoAllocTest : public loadtest::ModelTest {};

TEST_F(ModelCloseNoAllocTest, AskingForModifiedValuesAllocatesNothing) {
  ASSERT_EQ(Load("system.vyn"), "") << output_;
  bool modified = true;
  gRefuseAllocations = true;
  try {
    modified = Main().HasModifiedValues();
  } catch (const std::bad_alloc&) {
    gRefuseAllocations = false;
    FAIL() << "the walk allocated";
  }
  gRefuseAllocations = false;
  EXPECT_FALSE(modified);
}

}  // namespace
