/*
 * Draws a camera as a wire symbol, a box with a pyramid in front, and places it by a matrix. The
 * constructor builds the lines once from the opening and the width factor; after that Update()
 * changes only the transform and the bound list. GetNode() calls BuildNode() while the node does
 * not yet count as built, and BuildNode() hands the container's flags to Update(), which acts on
 * the first of them alone.
 */
#include "scene/ASGPrimitiveCamera.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {

// a: the pyramid's height, b: its width over its height.
osg::Geometry* SymbolGeometry(float a, float b) {
  const float back = -1.0f;
  const float front = -0.001f;
  std::vector<osg::Vec3> points;
  for (float z : {0.5f, -0.5f}) {
    points.insert(points.end(), {{back, -0.5f, z},
                                 {front, -0.5f, z},
                                 {back, -0.5f, z},
                                 {back, 0.5f, z},
                                 {front, -0.5f, z},
                                 {front, 0.5f, z},
                                 {back, 0.5f, z},
                                 {front, 0.5f, z}});
  }
  for (float x : {back, front}) {
    for (float y : {-0.5f, 0.5f}) points.insert(points.end(), {{x, y, 0.5f}, {x, y, -0.5f}});
  }
  // Half extents of the pyramid's base at x = 1. With an aspect of 1 the opening is 1.01, so h is
  // 0.505 and, at a width factor of 1.34, w is about 0.677. ComputeBound() repeats this formula,
  // so a change here has to be made there too.
  const float h = 0.5f * a;
  const float w = 0.5f * a * b;
  const osg::Vec3 corners[4] = {{1, h, w}, {1, h, -w}, {1, -h, -w}, {1, -h, w}};
  for (const osg::Vec3& corner : {corners[0], corners[1], corners[3], corners[2]})
    points.insert(points.end(), {{front, 0, 0}, corner});
  for (int i = 0; i < 4; ++i) points.insert(points.end(), {corners[i], corners[(i + 1) % 4]});

  auto* geometry = new osg::Geometry;
  geometry->setDataVariance(osg::Object::STATIC);
  geometry->setVertexArray(new osg::Vec3Array(points.begin(), points.end()));
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  for (unsigned i = 0; i < points.size(); ++i) lines->push_back(i);
  geometry->addPrimitiveSet(lines);
  return geometry;
}

}  // namespace

ASGPrimitiveCamera::ASGPrimitiveCamera(ASGContainer* container, ASGCompositeObject* parent, double aspect,
                                       bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag), opening_(1.01 * aspect) {
  SetLineFlag(true);
  for (osg::Geode* geode : {static_cast<osg::Geode*>(GetGeode()), static_cast<osg::Geode*>(GetBackGeode())}) {
    if (!geode) continue;
    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // Smoothing puts a line's coverage into its alpha, which shows only with blending on.
    state->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
  }
  osg::Geometry* geometry = SymbolGeometry(static_cast<float>(opening_), static_cast<float>(widthFactor_));
  SetDrawable(geometry);
  AddDrawable(geometry);
  // Until the drawing node hands over its camera's orientation.
  SetOrientation(0, 0, 0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
  const double blue[3] = {0.2, 0.2, 0.6};
  SetColor(blue, 1.0, 1);
}

osg::Node* ASGPrimitiveCamera::BuildNode() {
  ASGContainer* container = GetContainer();
  if (container) Update(container->IsFullUpdate(), container->GetUpdateMode2(), container->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveCamera::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitiveCamera::Update(bool forced, bool, bool) {
  if (!forced) return;
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  // Points are row vectors here, so each postMult acts after the ones before it: scale along the
  // symbol's own axes, quarter turn, orientation, then position.
  osg::Matrixd m = osg::Matrixd::scale(scale_[0], scale_[1], scale_[2]);
  // A quarter turn about y puts the symbol's x axis on -z, where OpenGL
  // cameras look.
  m.postMultRotate(osg::Quat(0, 1, 0, 1));
  // The orientation holds w first, while osg::Quat takes x, y, z, w.
  m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  GetTransform()->setMatrix(m);
  ComputeBound();
}

void ASGPrimitiveCamera::ComputeBound() {
  ClearBoundList();
  const osg::Matrixd m(GetPoseMatrix().data());
  const double h = 0.5 * opening_;
  const double w = 0.5 * opening_ * widthFactor_;
  // Each row is x, half height and half width; the signs below turn it into four corners, twelve
  // entries of zero radius in all.
  const double sections[3][3] = {{0, 0.5, 0.5}, {-1, 0.5, 0.5}, {1, h, w}};
  for (const auto& s : sections) {
    for (double sy : {1.0, -1.0}) {
      for (double sz : {1.0, -1.0}) {
        const osg::Vec3d c = osg::Vec3d(s[0], sy * s[1], sz * s[2]) * m;
        AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, 0.0, 0.0});
      }
    }
  }
}

}  // namespace asg
