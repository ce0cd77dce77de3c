/*
 * Exercises object-pointer values from a fresh value through setting, printing, validation and
 * comparison. The fixture supplies a tree in which Main.Model holds Seg1 and Seg2, and these serve
 * as targets. A target is stored either directly with SetAt on the data, or by name with
 * SetElementFromText, which answers 1 or 0. Only the second way is seen to refuse a wrong class at
 * once; after a direct store it is ValidateObject that objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynScript/FileTestSupport.h"

namespace {

using filetest::Make;

std::string Printed(const VynValue& value) {
  std::string out;
  int counter = 0;
  value.GetData()->PrintElements(out, 0, 0, counter, nullptr, false);
  return out;
}

class ObjectPtrValueTest : public filetest::FileValueTest {
 protected:
  // Members are initialised in the order of declaration, so model_ has to stay ahead of the two
  // variables that take it as their parent.
  VynFolder* model_ = Make<VynFolder>(&root_, "Model");
  VynFloatVar* seg1_ = Make<VynFloatVar>(model_, "Seg1");
  VynStringVar* seg2_ = Make<VynStringVar>(model_, "Seg2");
};

TEST_F(ObjectPtrValueTest, ShapesOfTheClasses) {
  VynObjectPtrNone* none = Make<VynObjectPtrNone>(&global_, "None");
  EXPECT_EQ(none->GetData()->GetNumberOfElements(), 1);
  EXPECT_EQ(none->GetData()->At(0).object, nullptr);
  EXPECT_EQ(Printed(*none), "");
  EXPECT_EQ(Make<VynObjectPtrVar>(model_, "V")->GetData()->GetNumberOfElements(), 1);
  EXPECT_EQ(Make<VynObjectPtrArray>(model_, "A")->GetData()->GetNumberOfElements(), 0);

  VynObjectPtr* p = Make<VynObjectPtr>(model_, "P");
  EXPECT_EQ(p->GetData()->GetNumberOfElements(), 0);
  // The -2 ends the list of extents, so this is one dimension of two elements.
  const int32_t two[] = {2, -2};
  p->GetData()->SetDimensions(two);
  EXPECT_EQ(p->GetData()->At(1).object, nullptr);
  p->GetData()->SetAt({seg1_, nullptr}, 0);
  p->GetData()->SetAt({seg2_, nullptr}, 1);
  EXPECT_EQ(Printed(*p), "{Main.Model.Seg1, Main.Model.Seg2}");
}

TEST_F(ObjectPtrValueTest, TextSetsByCompleteNameOrIsRefused) {
  VynObjectPtrVar* p = Make<VynObjectPtrVar>(model_, "P");
  struct Case {
    const char* text;
    int32_t accepted;
    const VynObject* object;
  };
  // The cases run in order on the same pointer, so a refused text must leave the earlier target
  // standing: the three refusals after Main.Model.Seg1 still expect seg1_. Seg2 alone is refused
  // because the name must start at the root. Empty text is accepted and clears the pointer.
  const Case cases[] = {
      {"Main.Model.Seg1", 1, seg1_}, {"Main.Model.Nothing", 0, seg1_}, {"Seg2", 0, seg1_}, {"Main..Model", 0, seg1_},
      {"Main.Model.Seg2", 1, seg2_}, {"Global.On", 1, states_.on},     {"", 1, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p->SetElementFromText(c.text, 0, 4), c.accepted) << c.text;
    EXPECT_EQ(p->GetData()->At(0).object, c.object) << c.text;
  }
}

TEST_F(ObjectPtrValueTest, TypedPointersRefuseObjectsOfOtherClasses) {
  VynObjectPtrArray* p = Make<VynObjectPtrArray>(model_, "P");
  // Seg1 is a VynFloatVar and still passes with VynFloat allowed, while the VynStringVar Seg2 is
  // refused and leaves its element null.
  p->AddAllowedClass(VynFloat::RuntimeClass());
  const int32_t three[] = {3, -2};
  p->GetData()->SetDimensions(three);
  EXPECT_EQ(p->SetElementFromText("Main.Model.Seg1", 0, 4), 1);
  EXPECT_EQ(p->SetElementFromText("Main.Model.Seg2", 1, 4), 0);
  EXPECT_EQ(p->GetData()->At(1).object, nullptr);
  EXPECT_NO_THROW(p->ValidateObject());  // none is always accepted

  // Storing through the data skips the class check, which gives ValidateObject a folder to refuse.
  p->GetData()->SetAt({model_, nullptr}, 2);
  try {
    p->ValidateObject();
    ADD_FAILURE() << "validation accepted a folder";
  } catch (const AUsrIO::AStdUsrMsg& msg) {
    EXPECT_EQ(msg.GetType(), 5);
    const std::string text = ATex::ToString(msg.GetShortText(), ATex::kModePlain);
    EXPECT_EQ(text,
              "'P'  :  Type restricted object-pointer has been linked with object 'Model' of unacceptable class "
              "'VynFolder'\n  Allowed classes are: 'VynFloat'");
  }
  // Without restriction every object is accepted.
  VynObjectPtrVar* any = Make<VynObjectPtrVar>(model_, "Any");
  any->GetData()->SetAt({model_, nullptr}, 0);
  EXPECT_NO_THROW(any->ValidateObject());
}

TEST_F(ObjectPtrValueTest, EqualityComparesShapesAndObjects) {
  const int32_t two[] = {2, -2};
  // One row of two holds as many elements as the plain list of two. C therefore gets the same
  // objects as A and differs in shape alone.
  const int32_t oneByTwo[] = {1, 2, -2};
  VynObjectPtr* a = Make<VynObjectPtr>(model_, "A");
  VynObjectPtr* b = Make<VynObjectPtr>(model_, "B");
  VynObjectPtr* c = Make<VynObjectPtr>(model_, "C");
  a->GetData()->SetDimensions(two);
  b->GetData()->SetDimensions(two);
  c->GetData()->SetDimensions(oneByTwo);
  for (VynObjectPtr* p : {a, b, c}) {
    p->GetData()->SetAt({seg1_, nullptr}, 0);
    p->GetData()->SetAt({seg2_, nullptr}, 1);
  }
  EXPECT_TRUE(a->IsEqual(*b));
  EXPECT_FALSE(a->IsEqual(*c));
  b->GetData()->SetAt({seg1_, nullptr}, 1);
  EXPECT_FALSE(a->IsEqual(*b));
}

}  // namespace
