// The BVH reader's joint tree is destroyed while an out-of-memory error
// unwinds from the model built on it, so its destruction must not allocate.
// This binary replaces the global allocation functions so that a test can
// make every allocation fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "math/dataio/BVHReader.h"
#include "tests/support/RefusingAllocator.h"

namespace {

using AMath::DataIO::CBVHReader;

// A root with many sibling joints, some holding a chain of joints and end
// sites, and a second ROOT that replaces the first: both trees are the
// reader's to delete.
std::string WideAndDeepTree(int siblings, int depth) {
  std::string text = "HIERARCHY\n";
  for (const char* root : {"First", "Second"}) {
    text += std::string("ROOT ") + root + "\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    for (int i = 0; i < siblings; ++i) {
      const int levels = i % 10 == 0 ? depth : 1;
      for (int d = 0; d < levels; ++d)
        text += "JOINT J" + std::to_string(i) + "_" + std::to_string(d) + "\n{\nOFFSET 1 0 0\nCHANNELS 1 Zrotation\n";
      text += "End Site\n{\nOFFSET 0 1 0\n}\n";
      for (int d = 0; d < levels; ++d) text += "}\n";
    }
    text += "}\n";
  }
  return text + "MOTION\nFrames: 1\nFrame Time: 0.01\n";
}

TEST(BVHTreeDestroy, DestroyingTheTreeAllocatesNothing) {
  std::string text = WideAndDeepTree(300, 50);
  auto reader = std::make_unique<CBVHReader>(1, 1);
  FILE* f = fmemopen(text.data(), text.size(), "rb");
  ASSERT_NE(f, nullptr);
  reader->LoadStream(f);
  std::fclose(f);
  ASSERT_NE(reader->root, nullptr);
  ASSERT_EQ(reader->root->children.size(), 300u);
  osmira::test::gRefuseAllocations = true;
  reader.reset();
  osmira::test::gRefuseAllocations = false;
  SUCCEED();
}

// A subtree handed to the static deleter goes, and only it: its parent
// keeps the other children.
TEST(BVHTreeDestroy, DeletingASubtreeLeavesTheRest) {
  std::string text = WideAndDeepTree(3, 4);
  CBVHReader reader(1, 1);
  FILE* f = fmemopen(text.data(), text.size(), "rb");
  ASSERT_NE(f, nullptr);
  reader.LoadStream(f);
  std::fclose(f);
  AMath::DataIO::CBVHJoint* first = reader.root->children.front();
  reader.root->children.erase(reader.root->children.begin());
  osmira::test::gRefuseAllocations = true;
  CBVHReader::DeleteJointTree(first);
  osmira::test::gRefuseAllocations = false;
  EXPECT_EQ(reader.root->children.size(), 2u);
}

}  // namespace
