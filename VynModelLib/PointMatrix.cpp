/*
 * Makes design-variable matrices with three columns and an open row count, and reads the row count
 * back from a value of that shape.
 */
#include "VynModelLib/PointMatrix.h"

#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"

int32_t PointMatrixRows(const VynValue* points) {
  const ADimensions* shape = points->GetData()->GetDimensions();
  // A 3 x 2 matrix gives 0 too, since points must be rows.
  if (shape->GetDimensionCount() != 2 || shape->GetExtents()[1] != 3) return 0;
  return shape->GetExtents()[0];
}

VynMatrix* NewPointMatrix(VynFolder* owner, const char* name, TInitialisation initialisation) {
  auto* member = NewMember<VynMatrix>({owner, name, initialisation, AMemberAttributes::DesignVar});
  static constexpr int32_t kExtents[] = {ADimensions::kOpen, 3, ADimensions::kTerminator};
  member->GetData()->SetDimensions(kExtents);
  return member;
}
