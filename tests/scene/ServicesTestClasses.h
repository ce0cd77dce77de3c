#pragma once
// Declarable classes of the scene-services tests: a 3-D object at the
// origin whose drawing size is its member Size (0 unless given) and which
// counts the calls that hand it the model's drawing scale; a drawing
// whose VRML is one comment line with its name; and a drawing of the STL
// file its member FileName names, which writes its node's VRML.

#include <iosfwd>

#include "VynStd/DrawObjectRigid.h"

class VynFileVar;
class VynVar;

class VynTestSizedFrame : public Vyn3DObject {
 public:
  using VynSelf = VynTestSizedFrame;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynTestSizedFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  const double* GetPosition() const override { return position_; }
  const double* GetAxes() const override { return axes_; }
  const double* GetEulerParameters() const override { return euler_; }
  double GetDrawSize() const override;
  void ApplyDrawSize() override { ++applied; }

  int applied = 0;

 private:
  VynVar* size_;
  double position_[3] = {0, 0, 0};
  double axes_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double euler_[4] = {1, 0, 0, 0};
};

class VynTestVrmlDrawing : public VynDrawObjectRigidFormatted {
 public:
  using VynSelf = VynTestVrmlDrawing;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynTestVrmlDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// "# <complete name>" and a line break.
  void WriteVRML(std::ostream& os) override;
};

class VynTestStlDrawing : public VynDrawObjectRigidFormatted {
 public:
  using VynSelf = VynTestStlDrawing;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynTestStlDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// The formatted drawing's node with the file's triangles, in RGB, as its
  /// child.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The node's geometry; nothing before the graph is built.
  void WriteVRML(std::ostream& os) override;

 private:
  VynFileVar* fileName_;
};

namespace scenetest {

/// Enters the classes into the class registry; call before the registry's
/// start-up registration (loadtest::PrepareProcess).
void RegisterServicesTestClasses();

}  // namespace scenetest
