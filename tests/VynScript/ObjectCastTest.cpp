// ObjectCast answers as dynamic_cast does, for every pair of object and
// target class, the first time a class is met and from its kept answer
// afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueBasic.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::InstalledRoots;
using objtest::Make;

struct CastTree {
  VynFolder main{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  InstalledRoots roots{&main, nullptr};
  VynFolder* folder = Make<VynFolder>(&main, "Folder");
  VynConfigFolder* config = Make<VynConfigFolder>(&main, "Config");
  VynValue* value = Make<VynValue>(folder, "Value");
  VynFloat* number = Make<VynFloat>(folder, "Number");
  VynRefObject* reference =
      VynRefObject::CreateForClass(&main, ACollectedStr("Ref"), objtest::Attrs(), VynFolder::RuntimeClass());

  std::vector<VynObject*> All() { return {&main, folder, config, value, number, reference}; }
};

template <class T>
void ExpectLikeDynamicCast(const std::vector<VynObject*>& objects) {
  // Twice over: the first pass fills the kept answers, the second reads them.
  for (int pass = 0; pass < 2; ++pass) {
    for (VynObject* object : objects) {
      SCOPED_TRACE(object->GetName().CStr());
      EXPECT_EQ(ObjectCast<T>(object), dynamic_cast<T*>(object)) << "pass " << pass;
      const VynObject* constant = object;
      EXPECT_EQ(ObjectCast<const T>(constant), dynamic_cast<const T*>(constant)) << "pass " << pass;
    }
  }
}

TEST(ObjectCast, AnswersAsDynamicCastForEveryObjectAndTarget) {
  CastTree t;
  const std::vector<VynObject*> objects = t.All();
  ExpectLikeDynamicCast<VynFolder>(objects);
  ExpectLikeDynamicCast<VynConfigFolder>(objects);
  ExpectLikeDynamicCast<VynValue>(objects);
  ExpectLikeDynamicCast<VynFloat>(objects);
  ExpectLikeDynamicCast<VynRefObject>(objects);
  ExpectLikeDynamicCast<VynRealObject>(objects);
}

TEST(ObjectCast, CastsFromADerivedStartAndAcceptsNull) {
  CastTree t;
  VynFolder* folder = t.config;
  EXPECT_EQ(ObjectCast<VynConfigFolder>(folder), t.config);
  EXPECT_EQ(ObjectCast<VynConfigFolder>(t.folder), nullptr);
  VynValue* value = t.number;
  EXPECT_EQ(ObjectCast<VynFloat>(value), t.number);
  EXPECT_EQ(ObjectCast<VynFloat>(t.value), nullptr);
  EXPECT_EQ(ObjectCast<VynFolder>(static_cast<VynObject*>(nullptr)), nullptr);
  EXPECT_EQ(ObjectCast<VynFloat>(static_cast<VynValue*>(nullptr)), nullptr);
}

}  // namespace
