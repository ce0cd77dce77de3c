/*
 * Puts a solid sphere and a wire sphere of rings into the scene, each placed by the matrix of its
 * own transform node. The solid one is a composite whose child is created in LazyBuild, which then
 * asks the container for a full update; the rings are complete once their constructor returns.
 * From then on Update writes position and scale into the matrix, for the rings the orientation
 * too, and leaves the ring vertices as they are.
 */
#include "scene/ASGNavigation.h"

#include <cmath>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {

constexpr int kRingCount = 10;
constexpr int kRingSegments = 40;

// Two families of unit circles, one about z and one about x; the circles
// at the poles shrink to points. Counted steps, so rounding never adds a
// ring or a segment.
osg::Geometry* RingGeometry(const osg::Vec4& colour) {
  // Theta starts at -pi and grows by pi/5, so k = 0 and k = 5 give the poles, b = -1 and b = 1,
  // with a about 0; k = 2 gives a circle of radius 0.95 at b = -0.31.
  const float pi = static_cast<float>(M_PI);
  auto* vertices = new osg::Vec3Array;
  vertices->reserve(kRingCount * 2 * kRingSegments * 2);
  for (int k = 0; k < kRingCount; ++k) {
    const float theta = -pi + static_cast<float>(k) * (pi / 5.0f);
    const float a = std::sin(theta);
    const float b = std::cos(theta);
    for (int ring = 0; ring < 2; ++ring) {
      for (int j = 0; j < kRingSegments; ++j) {
        // GL_LINES takes vertices in pairs and shares none, so both ends of a segment are stored:
        // j = 0 writes phi 0 and pi/20, and j = 39 ends at 2 pi, which closes the circle.
        for (int end = 0; end < 2; ++end) {
          const float phi = static_cast<float>(j + end) * (pi / 20.0f);
          const float c = std::cos(phi) * a;
          const float s = std::sin(phi) * a;
          vertices->push_back(ring == 0 ? osg::Vec3(c, s, b) : osg::Vec3(b, c, s));
        }
      }
    }
  }
  auto* geometry = new osg::Geometry;
  geometry->setVertexArray(vertices);
  auto* colours = new osg::Vec4Array;
  colours->assign(vertices->size(), colour);
  geometry->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  lines->reserve(vertices->size());
  for (unsigned i = 0; i < vertices->size(); ++i) lines->push_back(i);
  geometry->addPrimitiveSet(lines);
  return geometry;
}

}  // namespace

// ---- Pivot point ----

ASGPivotPoint::ASGPivotPoint(ASGContainer* container, ASGCompositeObject* parent, bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag) {}

// The sphere is made first so that the view chosen next applies to it too. Without a container it
// is still made, but no view is set and no update requested.
bool ASGPivotPoint::LazyBuild() {
  CreatePrimitives();
  ASGContainer* container = GetContainer();
  if (container) {
    SetCurrentView(container->GetCurrentView());
    container->SetFullUpdate(true);
    container->SetSceneChanged(true);
  }
  AttachPendingChildren();
  return true;
}

// To be called once: a second call adds another sphere and points sphere_ at that one.
bool ASGPivotPoint::CreatePrimitives() {
  auto* sphere = new ASGPrimitiveSphere(GetContainer(), this, true);
  const double grey[3] = {0.6, 0.6, 0.6};
  // A specular mix of 1 takes every specular component c to c + (1 - c) = 1.
  sphere->SetColor(grey, 1.0, 1);
  sphere->SetTransparency(1.0, 1, 0);
  AddChild(sphere);
  sphere->SetParent(this);
  sphere_ = sphere;
  SetLazilyBuilt(true);
  return true;
}

void ASGPivotPoint::Update(bool forced, bool flag2, bool flag3) {
  const std::array<double, 3> s = GetScale();
  const std::array<double, 3> p = GetPosition();
  // OSG applies the left matrix first, so the offset is not scaled: with scale 2 and position (5,
  // 0, 0) the point (1, 0, 0) lands at 7, not 12.
  GetTransform()->setMatrix(osg::Matrixd::scale(s[0], s[1], s[2]) * osg::Matrixd::translate(p[0], p[1], p[2]));
  ASGCompositeObject::Update(forced, flag2, flag3);
}

// ---- Trackball ----

ASGTrackball::ASGTrackball(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  const double* diffuse = &GetAppliedState().material.values[3];
  const osg::Vec4 colour(static_cast<float>(diffuse[0]), static_cast<float>(diffuse[1]), static_cast<float>(diffuse[2]),
                         static_cast<float>(GetAppliedState().material.GetOpacity()));
  osg::Geometry* geometry = RingGeometry(colour);
  SetDrawable(geometry);
  // The rings have no normals; with lighting off their vertex colours show unchanged.
  for (osg::Geode* geode : {static_cast<osg::Geode*>(GetGeode()), static_cast<osg::Geode*>(GetBackGeode())}) {
    if (geode) geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  }
  AddDrawable(geometry);
  SetOrientation(1, 0, 0, 0);
  GetTransform()->setDataVariance(osg::Object::STATIC);
  if (container) SetCurrentView(container->GetCurrentView());
}

osg::Node* ASGTrackball::BuildNode() {
  ASGContainer* container = GetContainer();
  // Without a container the matrix is not written here and waits for the next Update.
  if (container) Update(container->IsFullUpdate(), container->GetUpdateMode2(), container->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGTrackball::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGTrackball::Update(bool, bool, bool) {
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  osg::Matrixd m = osg::Matrixd::scale(radius_ * scale_[0], radius_ * scale_[1], radius_ * scale_[2]);
  // The orientation is stored scalar first, while osg::Quat takes the scalar last. Scale, rotation
  // and translation must follow in this order, or the scale would act along turned axes and on the
  // offset.
  m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  GetTransform()->setMatrix(m);
  ComputeBound();
}

}  // namespace asg
