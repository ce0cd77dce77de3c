// The mechanical study on small fixture models: time array, collection by
// class and exclusion, system sizes and reaction kinds, model warnings,
// update levels, load-time state and energies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

class MechStudy : public modellibtest::ModelLibModelTest {
 protected:
  VynMechStudyBase* Study(const char* path = "Study") {
    VynObject* object = Main().FindObject(path);
    return object != nullptr && object->IsKindOf(VynMechStudyBase::RuntimeClass())
               ? static_cast<VynMechStudyBase*>(object)
               : nullptr;
  }
};

TEST_F(MechStudy, Smoke) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->GetSegments().size(), 1u);
  EXPECT_EQ(study->GetTimeStepCount(), 101);
  std::cout << output_;
}

}  // namespace
