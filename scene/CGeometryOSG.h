#pragma once
/// The tube builder's output into OpenSceneGraph arrays. Includes
/// OpenSceneGraph: for the scene's .cpp files and its tests only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <osg/Array>
#include <osg/PrimitiveSet>
#include <osg/ref_ptr>
#include <stdexcept>
#include <vector>

#include "scene/ASGPLine.h"

namespace asg {

/// Writes the tube into OpenSceneGraph arrays. The vertices are written
/// over what the arrays hold from vertex 0 on, and Close cuts them to the
/// vertices written: a rebuild of the same size neither allocates nor
/// constructs elements it then overwrites. The index sets of earlier builds
/// are kept and refilled likewise; a set whose indices came out as they
/// were is not marked for upload again (a tube of the same point count has
/// the same strips unless a ring turned by a twelfth).
///
/// An owner whose sets no one else writes may keep a record of them, one
/// code per set (HoldsSet, NoteSet): a set whose code comes out as recorded
/// is then neither read nor written. Checking hundreds of tubes' strips
/// index by index was the largest share of their refresh, each set's object
/// and indices on cache lines of their own.
class CGeometryOSG final : public CGeometryBase {
 public:
  /// The code of a set whose content the record does not know.
  static constexpr signed char kUnknownSet = -128;

  CGeometryOSG(osg::Vec3Array* vertices, osg::Vec3Array* normals, osg::Vec4Array* colours,
               std::vector<osg::ref_ptr<osg::DrawElementsUInt>>* sets, std::vector<signed char>* record = nullptr)
      : vertices_(vertices), normals_(normals), colours_(colours), sets_(sets), record_(record) {
    // Arrays of different lengths did not come from this writer: start over.
    if (normals_->size() != vertices_->size() || colours_->size() != vertices_->size()) {
      vertices_->clear();
      normals_->clear();
      colours_->clear();
    }
  }
  ~CGeometryOSG() override { Close(); }
  CGeometryOSG(const CGeometryOSG&) = delete;
  CGeometryOSG& operator=(const CGeometryOSG&) = delete;

  int AddVertex(const TubeVertex& v) override {
    const osg::Vec3 position(F(v.position[0]), F(v.position[1]), F(v.position[2]));
    const osg::Vec3 normal(F(v.normal[0]), F(v.normal[1]), F(v.normal[2]));
    const osg::Vec4 colour(F(v.colour[0]), F(v.colour[1]), F(v.colour[2]), F(v.colour[3]));
    if (vertexCount_ < vertices_->size()) {
      (*vertices_)[vertexCount_] = position;
      (*normals_)[vertexCount_] = normal;
      (*colours_)[vertexCount_] = colour;
    } else {
      vertices_->push_back(position);
      normals_->push_back(normal);
      colours_->push_back(colour);
    }
    return static_cast<int>(vertexCount_++);
  }

  TubeVertexBlock AppendVertices(size_t count) override {
    if (count == 0) return {};
    const size_t first = vertexCount_;
    vertexCount_ += count;
    if (vertices_->size() < vertexCount_) {
      vertices_->resize(vertexCount_);
      normals_->resize(vertexCount_);
      colours_->resize(vertexCount_);
    }
    return {(*vertices_)[first].ptr(), (*normals_)[first].ptr(), (*colours_)[first].ptr(), static_cast<int>(first)};
  }

  void BeginPrimitiveSet(int kind, size_t reserve) override {
    Finish();
    const GLenum mode = kind == 1 ? GL_TRIANGLE_FAN : kind == 2 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    changed_ = used_ == sets_->size();
    if (changed_) sets_->push_back(new osg::DrawElementsUInt(mode));
    current_ = (*sets_)[used_++].get();
    Forget(used_ - 1);
    if (current_->getMode() != mode) {
      current_->setMode(mode);
      changed_ = true;
    }
    current_->reserve(reserve);
    written_ = 0;
  }

  void AddIndex(uint64_t index) override { Put(index); }

  void AddIndices(const uint64_t* indices, size_t count) override {
    // Every tube strip is refilled at every step, mostly with the indices
    // it held: within the held run and 32 bits, one pass without a branch
    // per index, which the compiler widens.
    const size_t held = current_->size();
    if (count <= held - std::min(written_, held)) {
      uint64_t all = 0;
      for (size_t i = 0; i < count; ++i) all |= indices[i];
      if (all <= 0xFFFFFFFFull) {
        GLuint* at = current_->asVector().data() + written_;
        GLuint difference = 0;
        for (size_t i = 0; i < count; ++i) {
          const auto value = static_cast<GLuint>(indices[i]);
          difference |= at[i] ^ value;
          at[i] = value;
        }
        changed_ = changed_ || difference != 0;
        written_ += count;
        return;
      }
    }
    size_t i = 0;
    if (written_ < held) {
      const size_t over = std::min(count, held - written_);
      GLuint* at = current_->asVector().data() + written_;
      bool changed = false;
      // An index above 32 bits ends the run; Put below throws at it.
      for (; i < over && indices[i] <= 0xFFFFFFFFull; ++i) {
        const auto value = static_cast<GLuint>(indices[i]);
        changed |= at[i] != value;
        at[i] = value;
      }
      changed_ = changed_ || changed;
      written_ += i;
    }
    // Past the held run, and the index that does not fit, one at a time.
    for (; i < count; ++i) Put(indices[i]);
  }

  void AddIndices32(const uint32_t* indices, size_t count) override {
    const size_t held = current_->size();
    const size_t over = std::min(count, held - std::min(written_, held));
    GLuint* at = current_->asVector().data() + written_;
    GLuint difference = 0;
    for (size_t i = 0; i < over; ++i) {
      difference |= at[i] ^ indices[i];
      at[i] = indices[i];
    }
    changed_ = changed_ || difference != 0;
    written_ += over;
    for (size_t i = over; i < count; ++i) Put(indices[i]);
  }

  /// BeginPrimitiveSet(2, 30) and AddIndices32 of a tube strip's 26
  /// indices. Most strips refill a held strip of the same size with the
  /// indices it holds: that one is compared and written in one pass, without
  /// the set-by-set bookkeeping, and marked for upload only when it changed.
  void AddStrip32(const std::array<uint32_t, 26>& indices) {
    Finish();
    if (used_ < sets_->size()) {
      osg::DrawElementsUInt* set = (*sets_)[used_].get();
      if (set->getMode() == GL_TRIANGLE_STRIP && set->size() == indices.size()) {
        Forget(used_);
        ++used_;
        GLuint* __restrict held = set->asVector().data();
        GLuint difference = 0;
        for (size_t i = 0; i < indices.size(); ++i) difference |= held[i] ^ indices[i];
        if (difference != 0) {
          for (size_t i = 0; i < indices.size(); ++i) held[i] = indices[i];
          set->dirty();
        }
        return;
      }
    }
    BeginPrimitiveSet(2, 30);
    AddIndices32(indices.data(), indices.size());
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

  /// Ends the build: the last set, and the arrays cut to the vertices
  /// written. The destructor calls it.
  void Close() {
    Finish();
    if (vertices_->size() > vertexCount_) {
      vertices_->resize(vertexCount_);
      normals_->resize(vertexCount_);
      colours_->resize(vertexCount_);
    }
  }

  size_t GetUsedSets() const { return used_; }

  /// True when the record says that the next set already holds what code
  /// stands for: the set is then taken as written, without a look at it.
  /// Always false without a record.
  bool HoldsSet(signed char code) {
    if (!record_ || code == kUnknownSet || used_ >= sets_->size() || used_ >= record_->size() ||
        (*record_)[used_] != code)
      return false;
    Finish();
    ++used_;
    return true;
  }
  /// Records that the set begun last holds what code stands for, once it
  /// is finished. Writing a set forgets its code until this is called.
  void NoteSet(signed char code) {
    if (!record_ || used_ == 0) return;
    if (record_->size() < used_) record_->resize(used_, kUnknownSet);
    (*record_)[used_ - 1] = code;
  }

 private:
  osg::Vec3Array* vertices_;
  osg::Vec3Array* normals_;
  osg::Vec4Array* colours_;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>>* sets_;
  std::vector<signed char>* record_;
  osg::DrawElementsUInt* current_ = nullptr;
  size_t used_ = 0;
  size_t written_ = 0;
  size_t vertexCount_ = 0;
  bool changed_ = false;

  static float F(double v) { return static_cast<float>(v); }

  void Forget(size_t set) {
    if (record_ && set < record_->size()) (*record_)[set] = kUnknownSet;
  }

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
