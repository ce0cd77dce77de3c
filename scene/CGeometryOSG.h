#pragma once
/// The tube builder's output into OpenSceneGraph arrays. Includes
/// OpenSceneGraph: for the scene's .cpp files and its tests only.

#include <osg/Array>
#include <osg/PrimitiveSet>
#include <osg/ref_ptr>
#include <stdexcept>
#include <vector>

#include "scene/ASGPLine.h"

namespace asg {

/// Writes the tube into OpenSceneGraph arrays. The index sets of earlier
/// builds are kept and refilled, so a rebuild of the same size allocates
/// nothing; a set whose indices came out as they were is not marked for
/// upload again (a tube of the same point count has the same strips unless
/// a ring turned by a twelfth).
class CGeometryOSG : public CGeometryBase {
 public:
  CGeometryOSG(osg::Vec3Array* vertices, osg::Vec3Array* normals, osg::Vec4Array* colours,
               std::vector<osg::ref_ptr<osg::DrawElementsUInt>>* sets)
      : vertices_(vertices), normals_(normals), colours_(colours), sets_(sets) {}
  ~CGeometryOSG() override { Finish(); }
  CGeometryOSG(const CGeometryOSG&) = delete;
  CGeometryOSG& operator=(const CGeometryOSG&) = delete;

  int AddVertex(const TubeVertex& v) override {
    vertices_->push_back(osg::Vec3(F(v.position[0]), F(v.position[1]), F(v.position[2])));
    normals_->push_back(osg::Vec3(F(v.normal[0]), F(v.normal[1]), F(v.normal[2])));
    colours_->push_back(osg::Vec4(F(v.colour[0]), F(v.colour[1]), F(v.colour[2]), F(v.colour[3])));
    return static_cast<int>(vertices_->size()) - 1;
  }

  TubeVertexBlock AppendVertices(size_t count) override {
    const size_t first = vertices_->size();
    vertices_->resize(first + count);
    normals_->resize(first + count);
    colours_->resize(first + count);
    if (count == 0) return {};
    return {(*vertices_)[first].ptr(), (*normals_)[first].ptr(), (*colours_)[first].ptr(), static_cast<int>(first)};
  }

  void BeginPrimitiveSet(int kind, size_t reserve) override {
    Finish();
    const GLenum mode = kind == 1 ? GL_TRIANGLE_FAN : kind == 2 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    changed_ = used_ == sets_->size();
    if (changed_) sets_->push_back(new osg::DrawElementsUInt(mode));
    current_ = (*sets_)[used_++].get();
    if (current_->getMode() != mode) {
      current_->setMode(mode);
      changed_ = true;
    }
    current_->reserve(reserve);
    written_ = 0;
  }

  void AddIndex(uint64_t index) override { Put(index); }

  void AddIndices(const uint64_t* indices, size_t count) override {
    for (size_t i = 0; i < count; ++i) Put(indices[i]);
  }

  /// Ends the current set: drops what the last build left beyond it and
  /// marks it for upload when anything changed. BeginPrimitiveSet and the
  /// destructor call it.
  void Finish() {
    if (!current_) return;
    if (written_ < current_->size()) {
      current_->resize(written_);
      changed_ = true;
    }
    if (changed_) current_->dirty();
    current_ = nullptr;
  }

  size_t GetUsedSets() const { return used_; }

 private:
  osg::Vec3Array* vertices_;
  osg::Vec3Array* normals_;
  osg::Vec4Array* colours_;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>>* sets_;
  osg::DrawElementsUInt* current_ = nullptr;
  size_t used_ = 0;
  size_t written_ = 0;
  bool changed_ = false;

  static float F(double v) { return static_cast<float>(v); }

  void Put(uint64_t index) {
    if (index > 0xFFFFFFFFull) throw std::overflow_error("tube vertex index exceeds 32 bits");
    const auto value = static_cast<GLuint>(index);
    if (written_ < current_->size()) {
      GLuint& held = (*current_)[written_];
      if (held != value) {
        held = value;
        changed_ = true;
      }
    } else {
      current_->push_back(value);
      changed_ = true;
    }
    ++written_;
  }
};

}  // namespace asg
