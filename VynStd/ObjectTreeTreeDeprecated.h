#pragma once
/// The older form of the Tree layout, read only: every object is a group of
/// its own, a folder's members lie in container groups inside its group, and
/// a value's elements are the dataset "Data" of the value's group. Files in
/// this form are recognised by a data group of exactly three attributes.

#include "VynStd/ObjectTreeTree.h"

class CHDF_VynObject_VynDataTree_Deprecated : public CHDF_VynObject_VynDataTree {
 public:
  using CHDF_VynObject_VynDataTree::CHDF_VynObject_VynDataTree;
  using CHDF_VynObject_VynDataTree::LoadGroupAsNew;
  using CHDF_VynObject_VynDataTree::LoadGroupInto;

 protected:
  /// An object group: its container groups' object groups and its "Data".
  bool LoadGroupInto(const H5::Group& group, VynFolder* folder, int32_t depth) override;
  bool LoadGroupAsNew(const H5::Group& group, VynFolder* folder, const TEvaluationMoment* evalMoment,
                      int32_t depth) override;

 private:
  /// Walks the members of an object group: visitObject for each object
  /// group of its container groups, visitData for its "Data" dataset; false
  /// when a group could not be entered or a visit failed.
  template <class VisitObject, class VisitData>
  bool WalkObjectGroup(const H5::Group& group, int32_t depth, VisitObject visitObject, VisitData visitData);
};
