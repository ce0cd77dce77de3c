// The basic value classes and the fixed-shape value classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"

namespace {

// Only the moment varies between the tests here; the first test passes one that differs from this
// default, so its check on the moment can tell the declaration's value from the default.
AMemberAttributes Attrs(TEvaluationMoment moment = AMemberAttributes::NotDefinedDemand) {
  return AMemberAttributes(AMemberAttributes::Optional, moment, AMemberAttributes::Normal);
}

// The starting shape of every fixed-shape class, made through its record's
// factory as a declaration makes it.
TEST(ValueClasses, EachClassStartsWithItsShape) {
  struct Case {
    const VynRuntimeClass* record;
    // An extent of -1 is still open and -2 ends the list. The element count is the product of the
    // extents: {3, 3, -2} gives 9, the bare {-2} is a scalar with one element, and one open extent
    // is enough to give 0.
    std::vector<int32_t> extents;  // with the terminator
    int elements;
    TDataTypeCode type;
    const VynRuntimeClass* base;
  } const cases[] = {
      {VynFloatVar::RuntimeClass(), {-2}, 1, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynVar::RuntimeClass(), {-2}, 1, kAFloatDataCode, VynFloatVar::RuntimeClass()},
      {VynVector::RuntimeClass(), {-1, -2}, 0, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynVec3::RuntimeClass(), {3, -2}, 3, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynVec4::RuntimeClass(), {4, -2}, 4, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynMat33::RuntimeClass(), {3, 3, -2}, 9, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynMatrix::RuntimeClass(), {-1, -1, -2}, 0, kAFloatDataCode, VynFloat::RuntimeClass()},
      {VynIntVar::RuntimeClass(), {-2}, 1, kAIntDataCode, VynInt::RuntimeClass()},
      {VynIntArray::RuntimeClass(), {-1, -2}, 0, kAIntDataCode, VynInt::RuntimeClass()},
      {VynIntArray2::RuntimeClass(), {-1, -1, -2}, 0, kAIntDataCode, VynInt::RuntimeClass()},
      {VynStringVar::RuntimeClass(), {-2}, 1, kAStringDataCode, VynString::RuntimeClass()},
      {VynStringArray::RuntimeClass(), {-1, -2}, 0, kAStringDataCode, VynString::RuntimeClass()},
      {VynStringVector::RuntimeClass(), {-1, -2}, 0, kAStringDataCode, VynString::RuntimeClass()},
  };
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  for (const Case& c : cases) {
    const std::string name = c.record->ClassName;
    VynObject* object = c.record->CreateObject(&main, ACollectedStr("v"), Attrs(AMemberAttributes::DesignVar));
    // An ASSERT, because the next lines use the object; a failure ends the whole test, so the
    // later cases do not run either.
    ASSERT_NE(object, nullptr) << name;
    const VynValue* value = AsVynValue(object);
    ASSERT_NE(value, nullptr) << name;
    const AData* data = value->GetData();
    EXPECT_EQ(data->GetDimensions()->GetExtents(), c.extents) << name;
    EXPECT_EQ(data->GetNumberOfElements(), c.elements) << name;
    EXPECT_EQ(data->GetTypeCode(), c.type) << name;
    // The data must point back to the very value that holds it, not to the folder.
    EXPECT_EQ(data->GetOwner(), value) << name;
    EXPECT_TRUE(object->IsKindOf(c.base)) << name;
    EXPECT_TRUE(object->IsKindOf(VynValue::RuntimeClass())) << name;
    // The attributes are the declaration's, never the class's.
    EXPECT_EQ(object->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar) << name;
    // Deleting the object here takes it out of main again, so the folder never holds two members
    // called "v".
    delete object;
  }
}

TEST(ValueClasses, NewElementsHoldTheDefaultOfTheirType) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  // The values of this test live on the stack and are declared after main, so they are destroyed
  // first and leave the folder's member list. Declared before main, they would still be listed
  // when the folder deletes its members.
  VynMat33 matrix(&main, ACollectedStr("m"), Attrs());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(matrix.GetData()->At(i), 0.0);
  VynStringVar text(&main, ACollectedStr("s"), Attrs());
  EXPECT_STREQ(text.GetData()->At(0).CStr(), "");
  VynIntVar number(&main, ACollectedStr("i"), Attrs());
  EXPECT_EQ(number.GetData()->At(0), 0);
}

TEST(ValueClasses, BaseClassesStartUndefinedOrWithTheGivenShape) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  VynFloat undefined(&main, ACollectedStr("f"), Attrs());
  EXPECT_EQ(undefined.GetData()->GetDimensions(), ADimensions::Undefined());
  std::string printed;
  int counter = 0;
  // Without a shape there is nothing to print, so the text stays empty; not even a default element
  // may appear.
  undefined.GetData()->PrintElements(printed, 0, 0, counter, nullptr, false);
  EXPECT_EQ(printed, "");

  const int32_t three[] = {3, -2};
  VynFloat vector(&main, ACollectedStr("v"), Attrs(), three);
  EXPECT_EQ(vector.GetData()->GetNumberOfElements(), 3);
  // SetElement takes the number first and the index second, unlike At.
  vector.SetElement(2.5, 1);
  EXPECT_EQ(vector.GetData()->At(1), 2.5);

  // Two by two gives four elements, reached here by the flat indices 0 to 3.
  const int32_t twoByTwo[] = {2, 2, -2};
  VynString strings(&main, ACollectedStr("s"), Attrs(), twoByTwo);
  ASSERT_EQ(strings.GetData()->GetNumberOfElements(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(strings.GetData()->At(i).CStr(), "");
}

TEST(ValueClasses, ClassesDerivedFromTheBasicValuesKeepTheirData) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs());
  VynPath path(&main, ACollectedStr("p"), Attrs());
  // The path is constructed directly and not through its record's CreateObject, so its record is
  // stored by hand before IsKindOf is asked.
  path.SetRuntimeClass(VynPath::RuntimeClass());
  EXPECT_EQ(path.GetData()->GetTypeCode(), kAStringDataCode);
  EXPECT_TRUE(path.IsKindOf(VynString::RuntimeClass()));
}

}  // namespace
