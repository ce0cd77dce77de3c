// Polylines: the tube mesh against the NumPy rendering of its rules
// (tube_mesh_reference.py), the point-list operations, and the line strip's
// and tube's look.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <osg/Geometry>
#include <osg/LineStipple>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/CGeometryOSG.h"
#include "scene/OSGLinkGeode.h"

namespace {

using asg::ASGPLine2D;
using asg::ASGPLine3D;

// One row of the reference table, with its lists flattened: three numbers per point, vertex and
// normal, four per colour. The colours hold one entry per point and vertexColours one per mesh
// vertex, while a single width serves the whole tube.
struct TubeReference {
  std::string name;
  std::vector<double> points;
  double width;
  std::vector<double> colours;
  std::vector<float> vertices;
  std::vector<float> normals;
  std::vector<float> vertexColours;
  std::vector<int> sets;  // kind, count, indices; repeated
};

const std::vector<TubeReference>& References() {
  // Built on the first call and kept until the program ends, so references into it stay valid
  // across tests. The included text supplies the rows of the initialiser list.
  static const std::vector<TubeReference> table = {
#include "tests/scene/TubeMeshReference.inc"
  };
  return table;
}

// Keeps what the builder writes, as flat lists.
class RecordingGeometry : public asg::CGeometryBase {
 public:
  // Values are narrowed to float as they arrive, which is the precision of the reference table and
  // of OpenSceneGraph's arrays. The result is the index of the vertex just stored: after the first
  // one, 3 / 3 - 1 = 0.
  int AddVertex(const asg::TubeVertex& v) override {
    for (int i = 0; i < 3; ++i) vertices.push_back(static_cast<float>(v.position[i]));
    for (int i = 0; i < 3; ++i) normals.push_back(static_cast<float>(v.normal[i]));
    for (int i = 0; i < 4; ++i) colours.push_back(static_cast<float>(v.colour[i]));
    return static_cast<int>(vertices.size() / 3) - 1;
  }
  // The announced length is ignored and the kind becomes the first entry of the list. A recorded
  // set is thus one longer than its index count, and AddIndex needs a set begun before it, since
  // it appends to the last one.
  void BeginPrimitiveSet(int kind, size_t) override { sets.push_back({kind}); }
  void AddIndex(uint64_t index) override { sets.back().push_back(static_cast<int>(index)); }

  std::vector<float> vertices, normals, colours;
  std::vector<std::vector<int>> sets;  // kind, then the indices
};

// Rebuilds the builder's input from the flat lists: point k takes its position from entry 3k on
// and its colour from entry 4k on. The row's one width is copied to every point.
std::vector<asg::TubePoint> Records(const TubeReference& c) {
  std::vector<asg::TubePoint> records(c.points.size() / 3);
  for (size_t k = 0; k < records.size(); ++k) {
    records[k].position = {c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]};
    records[k].colour = {c.colours[4 * k], c.colours[4 * k + 1], c.colours[4 * k + 2], c.colours[4 * k + 3]};
    records[k].width = c.width;
  }
  return records;
}

// The tolerance grows with the expected value: 2e-6 at 0 and 2.2e-5 at 10, as floats lose absolute
// precision with size. A failed ASSERT leaves this helper alone, so the calling test goes on to
// its next comparison.
void ExpectFloatsNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    ASSERT_TRUE(std::isfinite(actual[i])) << what << " entry " << i;
    EXPECT_NEAR(actual[i], expected[i], 2e-6 * (1.0 + std::abs(expected[i]))) << what << " entry " << i;
  }
}

std::vector<std::vector<int>> SplitSets(const std::vector<int>& flat) {
  std::vector<std::vector<int>> sets;
  // The step has no place in the loop header because it depends on the count just read. The list
  // {2, 3, 0, 1, 2, 1, 3, 4, 5, 6} gives {2, 0, 1, 2}, moves i to 5 and then gives {1, 4, 5, 6}.
  // The count is dropped, which leaves the shape that RecordingGeometry keeps.
  for (size_t i = 0; i < flat.size();) {
    const int count = flat[i + 1];
    std::vector<int> set{flat[i]};
    set.insert(set.end(), flat.begin() + static_cast<long>(i) + 2, flat.begin() + static_cast<long>(i) + 2 + count);
    sets.push_back(set);
    i += 2 + static_cast<size_t>(count);
  }
  return sets;
}

TEST(TubeMesh, AgreesWithTheNumPyReference) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  for (const TubeReference& c : References()) {
    SCOPED_TRACE(c.name);
    RecordingGeometry out;
    tube.BuildTubeMesh(Records(c), out);
    const size_t n = c.points.size() / 3;
    EXPECT_EQ(out.colourFlag, 1);
    // Every point contributes a ring of 12 vertices, and 2 more close the tube's ends. Three
    // points make 38 vertices, or 114 floats.
    EXPECT_EQ(out.vertices.size(), 3 * (12 * n + 2));
    ExpectFloatsNear(out.vertices, c.vertices, "vertices");
    ExpectFloatsNear(out.normals, c.normals, "normals");
    ExpectFloatsNear(out.colours, c.vertexColours, "colours");
    const auto expectedSets = SplitSets(c.sets);
    // There is one strip between each pair of neighbouring rings and one fan for each end, so n
    // points give (n - 1) + 2 sets. The strips come first and the two fans last, as the loops
    // below expect.
    ASSERT_EQ(out.sets.size(), n + 1);
    EXPECT_EQ(out.sets, expectedSets);
    for (size_t k = 0; k + 1 < n; ++k) {
      EXPECT_EQ(out.sets[k][0], 2);
      // The 27 entries are the kind and 26 indices: a pair for each of the 12 places around the
      // ring and a 13th pair that closes it.
      EXPECT_EQ(out.sets[k].size(), 27u);
    }
    for (size_t k = n - 1; k < n + 1; ++k) {
      EXPECT_EQ(out.sets[k][0], 1);
      // The 15 entries are the kind and 14 indices, enough for a hub, the 12 vertices of a ring
      // and the first of them again to close the fan.
      EXPECT_EQ(out.sets[k].size(), 15u);
    }
  }
}

// The builds of a thread share their work lists; an output that builds
// another tube from within its calls must still get both meshes as each
// is built alone.
TEST(TubeMesh, ABuildWithinABuildLeavesBothMeshesAsBuiltAlone) {
  const std::vector<TubeReference>& cases = References();
  const auto longest = std::max_element(cases.begin(), cases.end(),
                                        [](const auto& a, const auto& b) { return a.points.size() < b.points.size(); });
  const std::vector<asg::TubePoint> outer = Records(*longest);
  const std::vector<asg::TubePoint> inner = Records(cases.front());
  // The two tubes must differ in size. With equal sizes, a work list resized by the inner build
  // would still fit the outer one and the test could pass by luck.
  ASSERT_NE(outer.size(), inner.size());
  ASGPLine3D tube(nullptr, nullptr, true);
  ASGPLine3D other(nullptr, nullptr, true);
  // Both meshes are first built with nothing nested. They are the yardstick for the nested builds
  // further down.
  RecordingGeometry outerAlone;
  RecordingGeometry innerAlone;
  tube.BuildTubeMesh(outer, outerAlone);
  other.BuildTubeMesh(inner, innerAlone);
  struct ANestingGeometry : RecordingGeometry {
    std::function<void()> within;
    int AddVertex(const asg::TubeVertex& v) override {
      // The callback is taken out before it runs, so it fires once, at the outer build's first
      // vertex. By then the outer build has begun to write, and it still has the rest of its mesh
      // to deliver after the inner build returns.
      if (within) std::exchange(within, nullptr)();
      return RecordingGeometry::AddVertex(v);
    }
  };
  ANestingGeometry nesting;
  RecordingGeometry innerNested;
  // The inner mesh goes to a recorder of its own, so the two outputs cannot mix and any difference
  // must come from the builder's work lists.
  nesting.within = [&] { other.BuildTubeMesh(inner, innerNested); };
  tube.BuildTubeMesh(outer, nesting);
  for (const auto& pair : {std::array<const RecordingGeometry*, 2>{&nesting, &outerAlone},
                           std::array<const RecordingGeometry*, 2>{&innerNested, &innerAlone}}) {
    // Compared exactly, without a tolerance: the same input through the same arithmetic has to
    // give the same floats.
    EXPECT_EQ(pair[0]->vertices, pair[1]->vertices);
    EXPECT_EQ(pair[0]->normals, pair[1]->normals);
    EXPECT_EQ(pair[0]->colours, pair[1]->colours);
    EXPECT_EQ(pair[0]->sets, pair[1]->sets);
  }
}

// The closed forms behind two rows of the table.
TEST(TubeMesh, RingRadiusAndBendStretch) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  RecordingGeometry straight;
  std::vector<asg::TubePoint> two(2);
  two[1].position = {10, 0, 0};
  // The first point keeps its zero position, so the tube runs along x from 0 to 10. A width of 2
  // means a ring radius of 1.
  two[0].width = two[1].width = 2.0;
  tube.BuildTubeMesh(two, straight);
  ASSERT_EQ(straight.vertices.size(), 3u * 26);
  // Vertices 0 to 23 are the two rings. The last two, 24 and 25, belong to the ends and do not lie
  // at the ring's radius, so the loop stops before them. Around an x axis the radius is the length
  // of (y, z).
  for (size_t v = 0; v < 24; ++v)
    EXPECT_NEAR(std::hypot(straight.vertices[3 * v + 1], straight.vertices[3 * v + 2]), 1.0, 1e-6);

  // At a right angle the ring's in-plane axis is stretched by 1/cos(22.5).
  RecordingGeometry bend;
  std::vector<asg::TubePoint> three(3);
  three[1].position = {1, 0, 0};
  three[2].position = {1, 1, 0};
  for (auto& r : three) r.width = 2.0;
  tube.BuildTubeMesh(three, bend);
  double longest = 0.0;
  // Vertices 12 to 23 are the ring of the middle point, which sits at (1, 0, 0), hence the 1 taken
  // from x. Leaving z out measures the ring within the plane of the bend, where the largest
  // distance is the stretched axis: 1 / 0.9239 = 1.0824 for a radius of 1.
  for (size_t v = 12; v < 24; ++v)
    longest = std::max(longest, std::hypot(bend.vertices[3 * v] - 1.0, bend.vertices[3 * v + 1]));
  EXPECT_NEAR(longest, 1.0 / std::cos(M_PI / 8), 1e-6);
}

TEST(TubeMesh, CoincidentPointsGiveAnEmptyMesh) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  RecordingGeometry out;
  std::vector<asg::TubePoint> records(3);
  // Two points coincide exactly and the third is 5e-7 away, which still counts as the same place.
  // No segment has a direction, so no ring can be set up.
  records[2].position = {5e-7, 0, 0};
  tube.BuildTubeMesh(records, out);
  EXPECT_TRUE(out.vertices.empty());
  EXPECT_TRUE(out.sets.empty());

  // Through the primitive: a geometry with empty arrays and no sets.
  tube.AddPoint({0, 0, 0}, 1, {1, 1, 1});
  tube.AddPoint({0, 0, 0}, 1, {1, 1, 1});
  tube.Update(true, true, true);
  // Two coincident points still yield a drawable, only an empty one. Code that reads the drawable
  // must expect zero vertices as well as a null pointer, which is what a list of one point gives.
  auto* geometry = dynamic_cast<osg::Geometry*>(tube.GetDrawable());
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->getVertexArray()->getNumElements(), 0u);
  EXPECT_EQ(geometry->getNumPrimitiveSets(), 0u);
}

// Indices are stored in 32 bits: a larger one is refused, not wrapped.
// An output whose vertex indices start elsewhere than 0 gets the same mesh
// with every index moved by as much, in wide indices where one is negative
// (as an int index converts to them).
TEST(TubeMesh, IndicesFollowWhereTheOutputsVerticesStart) {
  class AnOffsetOutput : public asg::CGeometryBase {
   public:
    explicit AnOffsetOutput(int start) : next_(start) {}
    // The first vertex gets the index given as start and each later one the next number. The
    // builder has to use these returned indices in its sets rather than count from 0 itself.
    int AddVertex(const asg::TubeVertex&) override { return next_++; }
    void BeginPrimitiveSet(int, size_t) override { sets.emplace_back(); }
    // A negative int index reaches this call as a huge unsigned number, -5 as 2^64 - 5. The cast
    // to a signed type brings the -5 back, so the plain sum in the comparison below holds.
    void AddIndex(uint64_t index) override { sets.back().push_back(static_cast<int64_t>(index)); }
    std::vector<std::vector<int64_t>> sets;

   private:
    int next_;
  };
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  for (const TubeReference& c : References()) {
    SCOPED_TRACE(c.name);
    AnOffsetOutput base(0);
    tube.BuildTubeMesh(Records(c), base);
    ASSERT_FALSE(base.sets.empty());
    // Starting at 7 keeps all indices positive, and -5 makes them cross zero within the first
    // ring. From -30 the 26 vertices of a two-point tube run from -30 to -5, all negative, while
    // longer tubes cross zero later.
    for (const int start : {7, -5, -30}) {
      SCOPED_TRACE(start);
      AnOffsetOutput out(start);
      tube.BuildTubeMesh(Records(c), out);
      ASSERT_EQ(out.sets.size(), base.sets.size());
      for (size_t i = 0; i < out.sets.size(); ++i) {
        ASSERT_EQ(out.sets[i].size(), base.sets[i].size()) << "set " << i;
        for (size_t j = 0; j < out.sets[i].size(); ++j)
          EXPECT_EQ(out.sets[i][j], base.sets[i][j] + start) << "set " << i << " index " << j;
      }
    }
  }
}

// A run that holds an index beyond 32 bits keeps the indices before it and
// throws at it, whether the set held indices from an earlier build or not.
TEST(TubeMesh, TheOsgOutputRefusesRunsBeyond32Bits) {
  // The run below has four indices. The earlier set is absent, exactly as long as the run, or
  // longer than it, and the outcome must be the same.
  for (const size_t held : {size_t{0}, size_t{4}, size_t{6}}) {
    SCOPED_TRACE("held " + std::to_string(held));
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
    if (held > 0) {
      // This output lives in a block of its own, so it is gone before the next one takes over the
      // same sets.
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
      out.BeginPrimitiveSet(2, held);
      const std::vector<uint64_t> before(held, 3);
      out.AddIndices(before.data(), before.size());
    }
    // 0xFFFFFFFF is the largest number that fits in 32 bits. The next one, 0x100000000, would turn
    // into 0 if its upper bits were cut off, and the triangle would silently use vertex 0. The 9
    // behind it must not be written at all.
    const uint64_t run[4] = {7, 0xFFFFFFFFull, 0x100000000ull, 9};
    {
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
      out.BeginPrimitiveSet(2, 4);
      EXPECT_THROW(out.AddIndices(run, 4), std::overflow_error);
    }
    ASSERT_EQ(sets.size(), 1u);
    // The two indices ahead of the refused one stay, and none of the 3s of the earlier build
    // remain behind them.
    EXPECT_EQ(std::vector<GLuint>(sets[0]->begin(), sets[0]->end()), (std::vector<GLuint>{7, 0xFFFFFFFFu}));
  }
}

TEST(TubeMesh, TheOsgOutputRefusesIndicesBeyond32Bits) {
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
  asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
  // Kind 0 stands for separate triangles, beside 1 for a fan and 2 for a strip in the other tests.
  // The length announced is 2, but one index arrives, and the set must end up holding that one.
  out.BeginPrimitiveSet(0, 2);
  out.AddIndex(0xFFFFFFFFull);
  EXPECT_THROW(out.AddIndex(0x100000000ull), std::overflow_error);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->getMode(), static_cast<GLenum>(GL_TRIANGLES));
  EXPECT_EQ(std::vector<GLuint>(sets[0]->begin(), sets[0]->end()), std::vector<GLuint>{0xFFFFFFFFu});
}

// The same meshes through the point lists and OpenSceneGraph's arrays;
// the list colours carry the primitive's opacity, so only shape and
// indices are compared here.
TEST(TubeMesh, TheOsgGeometryHoldsTheSameMeshAndIsRefilledInPlace) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  // The drawable of the first row, against which all later rows are compared. The same tube goes
  // through the whole table, so each build finds the arrays and sets of the row before it.
  const osg::Geometry* first = nullptr;
  for (const TubeReference& c : References()) {
    SCOPED_TRACE(c.name);
    tube.ClearPoints();
    for (size_t k = 0; k < c.points.size() / 3; ++k)
      tube.AddPoint({c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]}, c.width,
                    {c.colours[4 * k], c.colours[4 * k + 1], c.colours[4 * k + 2]});
    // All three arguments of Update are false, so the dirty mark alone has to bring about the
    // rebuild.
    tube.SetDirty(true);
    tube.Update(false, false, false);
    auto* geometry = dynamic_cast<osg::Geometry*>(tube.GetDrawable());
    ASSERT_NE(geometry, nullptr);
    if (!first) first = geometry;
    EXPECT_EQ(geometry, first);
    // A display list would keep the old shape after the arrays are refilled in place. With buffer
    // objects, the changed arrays are sent again.
    EXPECT_FALSE(geometry->getUseDisplayList());
    EXPECT_TRUE(geometry->getUseVertexBufferObjects());
    const auto* vertices = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    std::vector<float> flat;
    for (const osg::Vec3& v : *vertices) flat.insert(flat.end(), {v.x(), v.y(), v.z()});
    ExpectFloatsNear(flat, c.vertices, "vertices");
    const auto expectedSets = SplitSets(c.sets);
    ASSERT_EQ(geometry->getNumPrimitiveSets(), expectedSets.size());
    for (unsigned s = 0; s < geometry->getNumPrimitiveSets(); ++s) {
      const auto* set = static_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(s));
      EXPECT_EQ(set->getMode(), expectedSets[s][0] == 2 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
      // The first entry of an expected set is its kind, checked through the mode just above, so
      // the indices start one further on.
      EXPECT_EQ(std::vector<int>(set->begin(), set->end()),
                std::vector<int>(expectedSets[s].begin() + 1, expectedSets[s].end()));
    }
    // Normalising is needed because a scale in the transform also changes the length of the
    // normals, which would falsify the lighting.
    EXPECT_TRUE(geometry->getStateSet()->getMode(GL_NORMALIZE) & osg::StateAttribute::ON);
  }
  // One point left: no drawable until more arrive.
  tube.ClearPoints();
  tube.AddPoint({0, 0, 0}, 1, {1, 1, 1});
  tube.Update(true, false, false);
  EXPECT_EQ(tube.GetDrawable(), nullptr);
  // The old geometry may no longer exist at this point. The pointer is compared as an address and
  // not followed.
  EXPECT_FALSE(tube.GetGeode()->containsDrawable(first));
}

// The OpenSceneGraph output lends its arrays to the builder, which writes
// the rings in place over the mesh they held: the mesh must be the one a
// vertex-by-vertex output gets, bit for bit, with nothing of a larger
// earlier mesh left behind.
TEST(TubeMesh, TheOsgOutputHoldsWhatAVertexByVertexOutputGets) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
  // A copy, because the table is constant and shared by the other tests, and this one needs its
  // rows in another order.
  std::vector<TubeReference> cases = References();
  // Largest first, so that every later build refills arrays that are
  // longer than its mesh.
  std::sort(cases.begin(), cases.end(),
            [](const TubeReference& a, const TubeReference& b) { return a.points.size() > b.points.size(); });
  ASSERT_GT(cases.front().points.size(), cases.back().points.size());
  for (const TubeReference& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGeometry expected;
    tube.BuildTubeMesh(Records(c), expected);
    size_t used = 0;
    {
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
      tube.BuildTubeMesh(Records(c), out);
      // Asked for while the output still exists. The list of sets can be longer than this number,
      // since a larger earlier build leaves its extra sets in the list, so the comparison further
      // down stops at the used ones.
      used = out.GetUsedSets();
    }
    // The arrays are flattened over their whole length. If a smaller mesh left the tail of a
    // larger one in place, the sizes would differ and the comparison would fail.
    std::vector<float> v, n, k;
    for (const osg::Vec3& x : *vertices) v.insert(v.end(), {x.x(), x.y(), x.z()});
    for (const osg::Vec3& x : *normals) n.insert(n.end(), {x.x(), x.y(), x.z()});
    for (const osg::Vec4& x : *colours) k.insert(k.end(), {x.r(), x.g(), x.b(), x.a()});
    EXPECT_EQ(v, expected.vertices);
    EXPECT_EQ(n, expected.normals);
    EXPECT_EQ(k, expected.colours);
    ASSERT_EQ(used, expected.sets.size());
    for (size_t s = 0; s < used; ++s) {
      // Translates the drawing mode back to the recorder's kind, so that the set can be compared
      // in one go with the kind as first entry.
      std::vector<int> got{sets[s]->getMode() == GL_TRIANGLE_STRIP ? 2 : sets[s]->getMode() == GL_TRIANGLE_FAN ? 1 : 0};
      got.insert(got.end(), sets[s]->begin(), sets[s]->end());
      EXPECT_EQ(got, expected.sets[s]) << "set " << s;
    }
  }
}

// A second build that writes the same indices leaves their sets unmarked,
// so nothing is uploaded again; a changed, shorter or re-kinded set is
// marked and holds exactly what was written.
// Every rebuild counts one change of each of the three arrays, which share
// the tube's buffer object; an array with a change callback hears of it.
TEST(TubeMesh, ARebuildMarksEachArrayOnce) {
  asg::ASGContainer container;
  ASGPLine3D tube(&container, nullptr, true);
  // The three points (0, 0, 0), (0.1, 0.02, 0) and (0.2, 0.08, 0) are not on one line, so the tube
  // has a bend and its normals matter too.
  for (int k = 0; k < 3; ++k) tube.AddPoint({0.1 * k, 0.02 * k * k, 0.0}, 0.01, {1, 0, 0});
  tube.Update(true, false, false);
  auto* geometry = dynamic_cast<osg::Geometry*>(tube.GetDrawable());
  ASSERT_NE(geometry, nullptr);
  osg::Array* const arrays[3] = {geometry->getVertexArray(), geometry->getNormalArray(), geometry->getColorArray()};
  for (osg::Array* array : arrays) {
    ASSERT_NE(array, nullptr);
    ASSERT_NE(array->getBufferObject(), nullptr);
    EXPECT_EQ(array->getBufferObject(), arrays[0]->getBufferObject());
  }
  struct ACountingCallback : osg::BufferData::ModifiedCallback {
    void modified(osg::BufferData*) const override { ++calls; }
    // The count is mutable because OpenSceneGraph declares modified() as const.
    mutable int calls = 0;
  };
  osg::ref_ptr<ACountingCallback> callback = new ACountingCallback;
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    SCOPED_TRACE(rebuild);
    // The callback hangs on the normals alone and only for the last rebuild. The count of 1 at the
    // end therefore stands for one array in one rebuild, and the first two rebuilds show the case
    // without a callback.
    if (rebuild == 2) arrays[1]->setModifiedCallback(callback.get());
    unsigned before[3];
    for (int i = 0; i < 3; ++i) before[i] = arrays[i]->getModifiedCount();
    // The middle point goes to y = 0, 0.01 and 0.02 in turn, so each rebuild has new vertices to
    // write while the number of points, and with it the arrays' length, stays the same.
    tube.SetPoint(1, {0.1, 0.01 * rebuild, 0.0}, 0.01, {1, 0, 0});
    tube.SetDirty(true);
    tube.Update(false, false, false);
    ASSERT_EQ(tube.GetDrawable(), geometry);
    // Exactly one more is asked for. Without a change of the count the graphics card would keep
    // the old vertices, and a second change would announce the same refill twice.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(arrays[i]->getModifiedCount(), before[i] + 1) << "array " << i;
  }
  EXPECT_EQ(callback->calls, 1);
}

// Index by index and in runs of wide and of 32-bit indices (as the tube's
// strips are written), each on sets of its own.
TEST(TubeMesh, TheOsgOutputMarksOnlyTheSetsThatChanged) {
  enum class Way { kOneByOne, kWideRuns, kNarrowRuns };
  for (const Way way : {Way::kOneByOne, Way::kWideRuns, Way::kNarrowRuns}) {
    SCOPED_TRACE(static_cast<int>(way));
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
    struct Set {
      int kind;
      std::vector<GLuint> indices;
    };
    // Each call makes a new output over the same list of sets, as one rebuild does, and returns
    // the modification count of each set. Comparing the counts of two calls tells which sets the
    // later one marked.
    const auto write = [&](const std::vector<Set>& build) {
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
      for (const Set& set : build) {
        out.BeginPrimitiveSet(set.kind, set.indices.size());
        const std::vector<uint64_t> wide(set.indices.begin(), set.indices.end());
        if (way == Way::kWideRuns) out.AddIndices(wide.data(), wide.size());
        if (way == Way::kNarrowRuns) out.AddIndices32(set.indices.data(), set.indices.size());
        for (size_t i = 0; way == Way::kOneByOne && i < wide.size(); ++i) out.AddIndex(wide[i]);
      }
      // The build is finished before the counts are read, since a set that became shorter has to
      // be settled by then.
      out.Finish();
      std::vector<unsigned> counts;
      for (const auto& set : sets) counts.push_back(set->getModifiedCount());
      return counts;
    };
    const std::vector<unsigned> first = write({{2, {0, 1, 2, 3}}, {2, {2, 3, 4, 5}}, {1, {6, 0, 1}}});
    struct Case {
      const char* name;
      std::vector<Set> build;
      // One entry per set, telling whether this build is expected to mark it. The builds follow on
      // from each other, so the expectation is relative to the row above and not to the first
      // build: "a set shorter" repeats the turned index of the row before it, and set 1 stays
      // unmarked.
      std::vector<bool> marked;
    };
    const Case cases[] = {
        {"the same indices", {{2, {0, 1, 2, 3}}, {2, {2, 3, 4, 5}}, {1, {6, 0, 1}}}, {false, false, false}},
        {"one index turned", {{2, {0, 1, 2, 3}}, {2, {2, 3, 5, 4}}, {1, {6, 0, 1}}}, {false, true, false}},
        {"a set shorter", {{2, {0, 1, 2}}, {2, {2, 3, 5, 4}}, {1, {6, 0, 1}}}, {true, false, false}},
        {"another kind", {{2, {0, 1, 2}}, {2, {2, 3, 5, 4}}, {0, {6, 0, 1}}}, {false, false, true}},
        {"a set longer", {{2, {0, 1, 2}}, {2, {2, 3, 5, 4, 7}}, {0, {6, 0, 1}}}, {false, true, false}},
        {"the last index turned", {{2, {0, 1, 2}}, {2, {2, 3, 5, 4, 8}}, {0, {6, 0, 1}}}, {false, true, false}},
    };
    std::vector<unsigned> before = first;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::vector<unsigned> after = write(c.build);
      ASSERT_EQ(sets.size(), c.build.size());
      for (size_t i = 0; i < sets.size(); ++i) {
        // What counts is whether the number changed, not by how much, so an output may mark a
        // changed set more than once.
        EXPECT_EQ(after[i] != before[i], c.marked[i]) << "set " << i;
        EXPECT_EQ(std::vector<GLuint>(sets[i]->begin(), sets[i]->end()), c.build[i].indices) << "set " << i;
      }
      // The third set starts as a fan and becomes separate triangles in the row with another kind.
      // Its indices 6, 0, 1 stay the same there, so a comparison of indices alone would miss the
      // change.
      EXPECT_EQ(sets[2]->getMode(), static_cast<GLenum>(c.build[2].kind == 1 ? GL_TRIANGLE_FAN : GL_TRIANGLES));
      before = after;
    }
  }
}

// A strip written in one call (the tube's own arrays) leaves the sets as
// BeginPrimitiveSet and AddIndices32 leave them, marks included, whatever
// the last build left in the set: the same strip, a changed one, a set of
// another kind or length, or none.
TEST(TubeMesh, AStripInOneCallLeavesTheSetsAsTheTwoCallsDo) {
  using Strip = std::array<uint32_t, 26>;
  Strip strip{};
  // The strip holds 1, 4, 7 and so on up to 76, and the turned one ends in 77 instead. A
  // difference in the very last index is the easiest to miss when a comparison stops early.
  for (uint32_t i = 0; i < 26; ++i) strip[i] = 3 * i + 1;
  Strip turned = strip;
  turned[25] += 1;
  // What a set contains before the build: its mode and its indices. An empty list of these stands
  // for a first build, in which both strips need new sets.
  struct Held {
    GLenum mode;
    std::vector<GLuint> indices;
  };
  struct Case {
    const char* name;
    std::vector<Held> held;
  };
  const Case cases[] = {
      {"the same strip", {{GL_TRIANGLE_STRIP, std::vector<GLuint>(strip.begin(), strip.end())}}},
      {"its last index other", {{GL_TRIANGLE_STRIP, std::vector<GLuint>(turned.begin(), turned.end())}}},
      {"a fan of 26", {{GL_TRIANGLE_FAN, std::vector<GLuint>(strip.begin(), strip.end())}}},
      {"a strip of 25", {{GL_TRIANGLE_STRIP, std::vector<GLuint>(strip.begin(), strip.end() - 1)}}},
      {"a strip of 27", {{GL_TRIANGLE_STRIP, std::vector<GLuint>(27, 1)}}},
      {"no set", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets[2];
    std::vector<unsigned> before[2];
    // Each way gets its own set objects with equal contents. If they shared the objects, the
    // second way would find what the first had written.
    for (auto& list : sets)
      for (const Held& h : c.held)
        list.push_back(new osg::DrawElementsUInt(h.mode, h.indices.begin(), h.indices.end()));
    for (int way = 0; way < 2; ++way) {
      for (const auto& set : sets[way]) before[way].push_back(set->getModifiedCount());
      osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
      osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
      osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets[way]);
      // The second strip goes past every held set.
      for (const Strip& s : {turned, strip}) {
        if (way == 0) {
          out.AddStrip32(s);
        } else {
          // The announced 30 is more than the 26 indices that follow. It is a hint about size, so
          // the finished set must still be 26 long, just as the one-call way leaves it.
          out.BeginPrimitiveSet(2, 30);
          out.AddIndices32(s.data(), s.size());
        }
      }
      out.Close();
      ASSERT_EQ(out.GetUsedSets(), 2u);
    }
    ASSERT_EQ(sets[0].size(), sets[1].size());
    for (size_t i = 0; i < sets[0].size(); ++i) {
      EXPECT_EQ(sets[0][i]->getMode(), sets[1][i]->getMode()) << "set " << i;
      EXPECT_EQ(std::vector<GLuint>(sets[0][i]->begin(), sets[0][i]->end()),
                std::vector<GLuint>(sets[1][i]->begin(), sets[1][i]->end()))
          << "set " << i;
      // Sets made during the build have no earlier count to compare with, so marks are checked for
      // the held ones alone.
      if (i < c.held.size())
        EXPECT_EQ(sets[0][i]->getModifiedCount() != before[0][i], sets[1][i]->getModifiedCount() != before[1][i])
            << "set " << i;
    }
    EXPECT_EQ(std::vector<GLuint>(sets[0][0]->begin(), sets[0][0]->end()),
              std::vector<GLuint>(turned.begin(), turned.end()));
  }
}

// A tube keeps a record of what its index sets hold and leaves a set alone
// when the record says it holds the strip or fan due. Through a run of
// builds that twist rings, add and drop points (so that fans land where
// strips were and back) and repeat shapes, its sets must hold what an
// output without a record writes, with the same upload marks.
TEST(TubeMesh, ASetLeftAloneByItsRecordHoldsWhatAFreshWriteGives) {
  using Records = std::vector<asg::TubePoint>;
  // Points spaced 0.05 apart in the xy plane, with the heading turned by a further step at each
  // point and z raised by lift. Zero for both gives a straight line along x, and other values give
  // a helix.
  const auto line = [](int n, double turn, double lift) {
    Records records(static_cast<size_t>(n));
    std::array<double, 3> p{0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k) {
      const double a = turn * k;
      // The first point stays at the origin, as there is no step before it.
      if (k > 0) p = {p[0] + 0.05 * std::cos(a), p[1] + 0.05 * std::sin(a), p[2] + lift};
      records[static_cast<size_t>(k)].position = p;
      records[static_cast<size_t>(k)].colour = {1.0, 0.5, 0.25, 1.0};
      records[static_cast<size_t>(k)].width = 0.01;
    }
    return records;
  };
  // Steps along x, y, z, x, ... (or x, z, y, ...): each bend turns the
  // next ring by a quarter turn.
  const auto stairs = [](int n, bool turned) {
    Records records(static_cast<size_t>(n));
    std::array<double, 3> p{0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k) {
      // Picks the axis of the step. Unturned, k = 1, 2, 3 give 0, 1, 2, that is x, y, z. Turned,
      // they give 0, 2, 1, that is x, z, y. The outer remainder maps the 3 of the first step back
      // to 0.
      if (k > 0) p[static_cast<size_t>(turned ? (3 - (k - 1) % 3) % 3 : (k - 1) % 3)] += 0.05;
      records[static_cast<size_t>(k)].position = p;
      records[static_cast<size_t>(k)].colour = {0.25, 0.5, 1.0, 1.0};
      records[static_cast<size_t>(k)].width = 0.02;
    }
    return records;
  };
  struct Case {
    const char* name;
    Records records;
  };
  // The point counts decide where the fans fall. Five points put strips in sets 0 to 3 and fans in
  // 4 and 5, and six points then need a strip in set 4. Three points bring the fans down to sets 2
  // and 3, where strips were.
  const Case cases[] = {
      {"straight", line(5, 0.0, 0.0)},        {"stairs", stairs(6, false)},
      {"the same stairs", stairs(6, false)},  {"three points", line(3, 0.9, 0.015)},
      {"the stairs again", stairs(6, false)}, {"stairs turned the other way", stairs(6, true)},
      {"a helix", line(8, 1.3, 0.01)},        {"longer stairs", stairs(8, false)},
      {"straight again", line(5, 0.0, 0.0)},  {"the longer stairs again", stairs(8, false)},
  };
  // The first tube goes through its own geometry and so through its record. The second one writes
  // the same points to a plain output, which has no record to consult.
  ASGPLine3D tube(nullptr, nullptr, true);
  ASGPLine3D plain(nullptr, nullptr, true);
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
  bool twisted = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const osg::Geometry* held = dynamic_cast<const osg::Geometry*>(tube.GetDrawable());
    // The sets and their counts are noted before the build, because the build changes them in
    // place. In the first round there may be no geometry yet, which the loop condition allows for.
    std::vector<const osg::PrimitiveSet*> heldSets;
    std::vector<unsigned> heldCounts;
    for (unsigned i = 0; held && i < held->getNumPrimitiveSets(); ++i) {
      heldSets.push_back(held->getPrimitiveSet(i));
      heldCounts.push_back(held->getPrimitiveSet(i)->getModifiedCount());
    }
    std::vector<unsigned> plainCounts;
    for (const auto& set : sets) plainCounts.push_back(set->getModifiedCount());
    const osg::Geometry* geometry = tube.BuildTubeGeometry(c.records);
    size_t used = 0;
    {
      asg::CGeometryOSG out(vertices.get(), normals.get(), colours.get(), &sets);
      plain.BuildTubeMesh(c.records, out);
      used = out.GetUsedSets();
    }
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->getNumPrimitiveSets(), used);
    for (unsigned i = 0; i < used; ++i) {
      const auto* set = static_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(i));
      EXPECT_EQ(set->getMode(), sets[i]->getMode()) << "set " << i;
      EXPECT_EQ(std::vector<GLuint>(set->begin(), set->end()), std::vector<GLuint>(sets[i]->begin(), sets[i]->end()))
          << "set " << i;
      // A strip of rings turned against each other does not start on both
      // rings' first vertices.
      twisted = twisted || (set->getMode() == GL_TRIANGLE_STRIP && (*set)[1] != (*set)[0] + 12);
      // A set can be compared with its earlier state if it existed on both sides before this
      // build. The others have no earlier count.
      if (i < heldSets.size() && i < plainCounts.size()) {
        ASSERT_EQ(set, heldSets[i]) << "set " << i;
        EXPECT_EQ(set->getModifiedCount() != heldCounts[i], sets[i]->getModifiedCount() != plainCounts[i])
            << "set " << i;
      }
    }
  }
  // Guards the test itself: if no case turned a ring, the strips would be alike everywhere and a
  // record that ignored the turning would go unnoticed.
  EXPECT_TRUE(twisted) << "no case turned a ring";
}

// A tube hidden in the shown view meshes its step only when shown again,
// asked for its bounds or exported; what it shows then is exactly the
// mesh a shown tube makes of the same points.
TEST(TubeMesh, AHiddenTubeMeshesItsStepWhenShown) {
  // Copies the drawn vertices, so that a later in-place refill does not alter what was noted.
  // Without a drawable the list is empty.
  const auto vertexList = [](const ASGPLine3D& tube) {
    std::vector<float> flat;
    const auto* geometry = dynamic_cast<const osg::Geometry*>(tube.GetDrawable());
    if (!geometry) return flat;
    for (const osg::Vec3& v : *static_cast<const osg::Vec3Array*>(geometry->getVertexArray()))
      flat.insert(flat.end(), {v.x(), v.y(), v.z()});
    return flat;
  };
  // A tube of three points whose middle one is pushed sideways by bend. Changing bend moves the
  // mesh and leaves its size as it is.
  const auto fill = [](ASGPLine3D& tube, double bend) {
    tube.ClearPoints();
    tube.AddPoint({0, 0, 0}, 0.1, {0.2, 0.4, 0.6});
    tube.AddPoint({0, bend, 1}, 0.1, {0.2, 0.4, 0.6});
    tube.AddPoint({0, 0, 2}, 0.1, {0.2, 0.4, 0.6});
  };
  asg::ASGContainer container;
  container.SetCurrentView(1);
  ASGPLine3D hidden(&container, nullptr, true);
  ASGPLine3D shown(&container, nullptr, true);
  for (ASGPLine3D* tube : {&hidden, &shown}) {
    fill(*tube, 0.5);
    tube->BuildNode();
    tube->SetCurrentView(1);
  }
  // The mesh for a bend of 0.5, taken while the tube is still visible. It is what the hidden tube
  // should go on holding until its waiting step is worked off.
  const std::vector<float> before = vertexList(hidden);
  hidden.SetVisible(false, 1, 0);

  fill(hidden, -0.5);
  fill(shown, -0.5);
  hidden.Update(true, true, true);
  shown.Update(true, true, true);
  EXPECT_TRUE(hidden.IsMeshPending());
  EXPECT_EQ(vertexList(hidden), before);
  // The visible twin did change in the same step. Without this check, an Update that did nothing
  // for either tube would pass as waiting.
  EXPECT_NE(vertexList(shown), before);

  // Bounds are asked for, alone and in a walk: the spheres of this step,
  // as the shown twin has them, while the mesh goes on waiting.
  const std::vector<asg::BoundingSphere> twin = shown.GetBoundingSpheres(false, 0.0);
  std::vector<asg::BoundingSphere> walked;
  // The same question by the second route, which appends to a list given by the caller. Both
  // routes must give the spheres of the new points.
  hidden.AppendBoundingSpheres(walked, false, 0.0);
  for (const std::vector<asg::BoundingSphere>& spheres : {hidden.GetBoundingSpheres(false, 0.0), walked}) {
    ASSERT_EQ(spheres.size(), twin.size());
    for (size_t i = 0; i < spheres.size(); ++i) {
      // Exact equality is right here, as both tubes hold the same points and the spheres do not
      // depend on whether a mesh was made.
      EXPECT_EQ(spheres[i].centre, twin[i].centre) << i;
      EXPECT_EQ(spheres[i].radius, twin[i].radius) << i;
    }
  }
  EXPECT_TRUE(hidden.IsMeshPending());
  EXPECT_EQ(vertexList(hidden), before);
  // Written out (a node file): the mesh is made, hidden or not.
  hidden.FinishDeferredWork();
  EXPECT_FALSE(hidden.IsMeshPending());
  EXPECT_EQ(vertexList(hidden), vertexList(shown));

  // Shown again after a hidden step: the geometry stays the same object
  // and holds the step's mesh.
  const osg::Drawable* kept = hidden.GetDrawable();
  fill(hidden, 0.25);
  fill(shown, 0.25);
  hidden.Update(true, true, true);
  shown.Update(true, true, true);
  EXPECT_TRUE(hidden.IsMeshPending());
  // Showing the tube makes the mesh within this very call: no Update stands between it and the
  // checks that follow.
  hidden.SetVisible(true, 1, 0);
  EXPECT_FALSE(hidden.IsMeshPending());
  EXPECT_EQ(hidden.GetDrawable(), kept);
  EXPECT_EQ(vertexList(hidden), vertexList(shown));
  // With all bits of the mask set, no traversal skips the node, so hiding has left no trace on it.
  EXPECT_EQ(hidden.GetTransform()->getNodeMask(), 0xFFFFFFFFu);

  // Shown again after a hidden step left it one point: no drawable.
  hidden.SetVisible(false, 1, 0);
  hidden.ClearPoints();
  hidden.AddPoint({0, 0, 0}, 0.1, {0.2, 0.4, 0.6});
  // The hidden step leaves too few points for a tube. The drawable from before must not come back
  // when the tube is shown, although the geode still held it while hidden.
  hidden.Update(true, true, true);
  hidden.SetVisible(true, 1, 0);
  EXPECT_EQ(hidden.GetDrawable(), nullptr);
}

TEST(TubeLists, WidthsAndColoursOfTheRecords) {
  asg::ASGContainer container;
  struct Case {
    const char* name;
    // A negative entry is not a width of its own. The tube then takes the nearest earlier width
    // that counts, or 1 if there is none: {-1, -1, 4} gives widths 1, 1 and 4 and so radii 0.5,
    // 0.5 and 2.
    std::vector<double> widths;
    // The red of the first point decides for the whole tube whether its colours are used. Below
    // -0.5 every vertex gets zero in all four components, while -0.5 itself still counts as
    // coloured.
    double firstRed;
    std::vector<float> ringRadius;  // per point
    bool black;
  };
  const std::vector<Case> cases = {
      {"own_widths", {2, 4, 6}, 0.5, {1, 2, 3}, false},
      {"minus_one_repeats", {2, -1, 6}, 0.5, {1, 1, 3}, false},
      {"first_minus_one_is_one", {-1, -1, 4}, 0.5, {0.5, 0.5, 2}, false},
      {"no_colours_below_minus_half", {2, 2, 2}, -1.0, {1, 1, 1}, true},
      {"minus_half_still_coloured", {2, 2, 2}, -0.5, {1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASGPLine3D tube(&container, nullptr, true);
    for (int k = 0; k < 3; ++k) tube.AddPoint({5.0 * k, 0, 0}, c.widths[k], {k == 0 ? c.firstRed : 0.2, 0.4, 0.6});
    tube.Update(true, false, false);
    auto* geometry = dynamic_cast<osg::Geometry*>(tube.GetDrawable());
    ASSERT_NE(geometry, nullptr);
    const auto* vertices = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    const auto* colours = static_cast<const osg::Vec4Array*>(geometry->getColorArray());
    ASSERT_EQ(colours->size(), vertices->size());
    for (int k = 0; k < 3; ++k) {
      // Vertex 12k is the first one of ring k. The tube runs along x, so its distance from the
      // axis is the length of (y, z).
      const osg::Vec3& v = (*vertices)[static_cast<size_t>(12 * k)];
      EXPECT_NEAR(std::hypot(v.y(), v.z()), c.ringRadius[k], 1e-6);
    }
    const osg::Vec4 expected = c.black ? osg::Vec4(0, 0, 0, 0) : osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f);
    // Vertex 12 belongs to the second point. Its colour is the same in all cases, so it shows the
    // effect of the first point's red without containing that value.
    EXPECT_EQ((*colours)[12], expected);
  }
}

TEST(PolylinePoints, OperationsAsTabled) {
  asg::ASGContainer container;
  ASGPLine2D line(&container, nullptr, true);
  const ASGPLine2D::Colour grey{0.5, 0.5, 0.5};
  // An empty list has no width to fall back on, and the answer is -2, the same number that
  // GetWidth gives for an index out of range.
  EXPECT_DOUBLE_EQ(line.GetEffectiveWidth(0), -2.0);
  EXPECT_TRUE(line.AddPoint({0, 0, 0}, 1.0, grey));
  EXPECT_TRUE(line.InsertPoint({2, 0, 0}, 1, 3.0, grey));   // at the count: appends
  EXPECT_TRUE(line.InsertPoint({1, 0, 0}, 1, -1.0, grey));  // before index 1
  EXPECT_FALSE(line.InsertPoint({9, 9, 9}, 4, 1.0, grey));
  EXPECT_FALSE(line.InsertPoint({9, 9, 9}, -1, 1.0, grey));
  // The points are now (0, 0, 0), (1, 0, 0) and (2, 0, 0) with widths 1, -1 and 3. The two refused
  // insertions have left nothing behind.
  ASSERT_EQ(line.GetPointCount(), 3u);
  struct Row {
    int index;
    ASGPLine2D::Point point;
    double width;
    double effective;
  };
  // Point 1 has the width -1 and so takes the 1.0 of the point before it, not the larger 3.0 after
  // it. For an index out of range, the point reads as the origin and the width as -2, but the
  // effective width is the 3.0 at the end of the list.
  const std::vector<Row> rows = {
      {0, {0, 0, 0}, 1.0, 1.0},  {1, {1, 0, 0}, -1.0, 1.0},  {2, {2, 0, 0}, 3.0, 3.0},
      {3, {0, 0, 0}, -2.0, 3.0}, {-1, {0, 0, 0}, -2.0, 3.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(line.GetPoint(r.index), r.point);
    EXPECT_DOUBLE_EQ(line.GetWidth(r.index), r.width);
    EXPECT_DOUBLE_EQ(line.GetEffectiveWidth(r.index), r.effective);
  }
  EXPECT_FALSE(line.SetPoint(3, {7, 7, 7}, 1, grey));
  // The last point loses its 3.0 for -0.6. The widths are then 1, -1 and -0.6, which leaves just
  // the first one to count.
  EXPECT_TRUE(line.SetPoint(2, {7, 7, 7}, -0.6, {1, 0, 0}));
  EXPECT_DOUBLE_EQ(line.GetEffectiveWidth(-5), 1.0);  // -0.6 and -1 do not count
  // SetWidth reports nothing, so a wrong index goes unnoticed by the caller. That the list did not
  // grow shows further down, where two widths remain after one removal.
  line.SetWidth(5, 4.0);
  line.SetWidth(1, 4.0);
  EXPECT_DOUBLE_EQ(line.GetWidth(1), 4.0);
  EXPECT_FALSE(line.RemovePoint(3));
  EXPECT_TRUE(line.RemovePoint(0));
  // Removing the first point moves the others down by one. The three lists have to move together:
  // the colour set for point 2 is read at index 1 afterwards.
  EXPECT_EQ(line.GetPoint(0), (ASGPLine2D::Point{1, 0, 0}));
  EXPECT_EQ(line.GetWidths().size(), 2u);
  EXPECT_EQ(line.GetColours()[1], (ASGPLine2D::Colour{1, 0, 0}));
  EXPECT_TRUE(line.ClearPoints());
  EXPECT_EQ(line.GetPointCount(), 0u);
  EXPECT_TRUE(line.GetWidths().empty());
}

TEST(PolylinePoints, RemoveRedundantPoints) {
  asg::ASGContainer container;
  using Points = std::vector<ASGPLine2D::Point>;
  struct Case {
    const char* name;
    Points in;
    Points out;
  };
  // A point goes if it repeats its neighbour or lies on the straight line between the points
  // around it. The first and last positions stay, so a straight run of five shrinks to its two
  // ends.
  const std::vector<Case> cases = {
      {"straight_run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}},
      {"repeated_point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {"repeated_first", {{0, 0, 0}, {0, 0, 0}, {0, 3, 0}}, {{0, 0, 0}, {0, 3, 0}}},
      {"long_run_collapses", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}, {{0, 0, 0}, {4, 4, 0}}},
      {"zigzag_kept", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}},
      {"single", {{1, 2, 3}}, {{1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASGPLine2D line(&container, nullptr, true);
    // Width and colour carry the point's original index, 2.0 and 0.2 for point 2. Where two input
    // points are equal, the width tells which of them survived, and the colour must then name the
    // same one.
    for (size_t i = 0; i < c.in.size(); ++i) line.AddPoint(c.in[i], static_cast<double>(i), {0.1 * i, 0, 0});
    line.RemoveRedundantPoints();
    ASSERT_EQ(line.GetPointCount(), c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(line.GetPoint(static_cast<int>(i)), c.out[i]);
      // Widths and colours leave with their points.
      for (size_t j = 0; j < c.in.size(); ++j)
        if (c.in[j] == c.out[i] && line.GetWidth(static_cast<int>(i)) == static_cast<double>(j))
          EXPECT_DOUBLE_EQ(line.GetColours()[i][0], 0.1 * j);
    }
  }
}

TEST(LineStrip, TakesItsLargestWidthAndPerPointColours) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  struct Case {
    std::vector<double> widths;
    float drawn;
  };
  // A strip is drawn in one width, the largest of its points: {2, 5, -1} gives 5. Negative widths
  // do not count, so {-1, -3} leaves 0.
  for (const Case& c : std::vector<Case>{{{2, 5, -1}, 5.0f}, {{-1, -3}, 0.0f}}) {
    ASGPLine2D line(&container, nullptr, true);
    for (size_t i = 0; i < c.widths.size(); ++i) line.AddPoint({1.0 * i, 0, 0}, c.widths[i], {0.1, 0.2, 0.3});
    line.SetCurrentView(1);
    line.SetTransparency(0.4, 1, 0);
    line.BuildNode();
    auto* geometry = dynamic_cast<osg::Geometry*>(line.GetDrawable());
    ASSERT_NE(geometry, nullptr);
    auto* width = dynamic_cast<osg::LineWidth*>(geometry->getStateSet()->getAttribute(osg::StateAttribute::LINEWIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->getWidth(), c.drawn);
    const auto* set = static_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(0));
    EXPECT_EQ(set->getMode(), static_cast<GLenum>(GL_LINE_STRIP));
    EXPECT_EQ(set->size(), c.widths.size());
    const auto* colours = static_cast<const osg::Vec4Array*>(geometry->getColorArray());
    // The points supply red, green and blue. The alpha of 0.4 is the value given to
    // SetTransparency, which thus works as an opacity: 1 is solid.
    EXPECT_EQ(colours->back(), osg::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(line.GetBoundList().size(), c.widths.size());
  }
  ASGPLine2D single(&container, nullptr, true);
  single.AddPoint({0, 0, 0}, 1, {1, 1, 1});
  single.BuildNode();
  EXPECT_EQ(single.GetDrawable(), nullptr);
}

// Arrows and measure lines are redrawn at every step with as many points as
// before: the strip drawn stays the same object, its arrays take the new
// points, and a redraw that moves nothing leaves them untouched (their
// modification counts are what sends them to the graphics card again).
TEST(LineStrip, ARedrawOfAsManyPointsRefillsTheStripInPlace) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  ASGPLine2D line(&container, nullptr, true);
  line.SetCurrentView(1);
  // One redraw as a caller does it: clear, add again, mark, update. The arguments of Update are
  // all false, so the redraw rests on the dirty mark.
  const auto draw = [&line](const std::vector<ASGPLine2D::Point>& points, double width, const ASGPLine2D::Colour& c) {
    line.ClearPoints();
    for (const auto& p : points) line.AddPoint(p, width, c);
    line.SetDirty(true);
    line.Update(false, false, false);
  };
  draw({{0, 0, 0}, {1, 0, 0}}, 1, {1, 0, 0});
  // The reference keeps the first strip alive to the end of the test. The array pointers taken
  // from it stay valid, and a later strip cannot be given the same address, which would spoil the
  // comparison with the third one.
  const osg::ref_ptr<osg::Drawable> first = line.GetDrawable();
  auto* geometry = dynamic_cast<osg::Geometry*>(first.get());
  ASSERT_NE(geometry, nullptr);
  const auto* vertices = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
  const auto* colours = static_cast<const osg::Vec4Array*>(geometry->getColorArray());
  const unsigned builtVertices = vertices->getModifiedCount();
  const unsigned builtColours = colours->getModifiedCount();

  draw({{0, 0, 0}, {1, 0, 0}}, 1, {1, 0, 0});
  EXPECT_EQ(line.GetDrawable(), first.get());
  // The points were cleared and added again, yet with equal values, so whether the arrays are
  // touched depends on their contents and not on the calls made.
  EXPECT_EQ(vertices->getModifiedCount(), builtVertices);
  EXPECT_EQ(colours->getModifiedCount(), builtColours);

  draw({{0, 1, 0}, {0, 1, 2}}, 3, {0, 0, 1});
  ASSERT_EQ(line.GetDrawable(), first.get());
  EXPECT_EQ(line.GetGeode()->getNumDrawables(), 1u);
  EXPECT_EQ((*vertices)[1], osg::Vec3(0, 1, 2));
  EXPECT_EQ((*colours)[0], osg::Vec4(0, 0, 1, 1));
  EXPECT_GT(vertices->getModifiedCount(), builtVertices);
  EXPECT_GT(colours->getModifiedCount(), builtColours);
  auto* width = dynamic_cast<osg::LineWidth*>(geometry->getStateSet()->getAttribute(osg::StateAttribute::LINEWIDTH));
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->getWidth(), 3.0f);
  // OpenSceneGraph caches the bounding box. A refill that did not renew it would leave zMax at 0,
  // and the strip could be culled while in view.
  EXPECT_FLOAT_EQ(geometry->getBoundingBox().zMax(), 2.0f);
  ASSERT_EQ(line.GetBoundList().size(), 2u);
  EXPECT_EQ(line.GetBoundList()[1].centre, (std::array<double, 3>{0, 1, 2}));

  // Another count draws a new strip in place of the old one.
  draw({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, {1, 0, 0});
  auto* third = dynamic_cast<osg::Geometry*>(line.GetDrawable());
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first.get());
  EXPECT_EQ(third->getVertexArray()->getNumElements(), 3u);
  EXPECT_EQ(line.GetGeode()->getNumDrawables(), 1u);
  // The geode holds the new strip and nothing else, so the old one is not drawn on top of it.
  EXPECT_EQ(line.GetGeode()->getDrawable(0), third);
  // Too few points leave nothing drawn, and two again make a new strip.
  draw({{0, 0, 0}}, 1, {1, 0, 0});
  EXPECT_EQ(line.GetDrawable(), nullptr);
  EXPECT_EQ(line.GetGeode()->getNumDrawables(), 0u);
  draw({{0, 0, 0}, {2, 0, 0}}, 1, {1, 0, 0});
  ASSERT_NE(line.GetDrawable(), nullptr);
  EXPECT_EQ(static_cast<const osg::Vec3Array*>(line.GetDrawable()->asGeometry()->getVertexArray())->at(1),
            osg::Vec3(2, 0, 0));
}

// A refill that finds the strip holding the line's look moves only the
// points. Every change of a width, a colour or the opacity since must still
// reach the strip: after it the strip holds what a line drawn afresh with
// the same points, widths, colours and opacity holds.
TEST(LineStrip, ARefillAfterALookChangeDrawsWhatAFreshStripDraws) {
  using Line = ASGPLine2D;
  const struct {
    const char* name;
    // A plain function pointer is enough, as none of the changes captures anything. Each one
    // leaves the line with two points, which is what allows the refill in place checked below.
    void (*change)(Line& line);
  } kChanges[] = {
      {"points moved only",
       [](Line& l) {
         l.MovePoint(1, {0, 2, 0});
       }},
      {"point set in another colour",
       [](Line& l) {
         l.SetPoint(0, {0, 0, 1}, 2, {0, 1, 0});
       }},
      {"point set wider",
       [](Line& l) {
         l.SetPoint(1, {1, 0, 0}, 7, {1, 0, 0});
       }},
      {"width set", [](Line& l) { l.SetWidth(0, 4); }},
      {"cleared and drawn again",
       [](Line& l) {
         l.ClearPoints();
         l.AddPoint({0, 0, 0}, 1, {0, 0, 1});
         l.AddPoint({1, 1, 0}, 1, {0, 0, 1});
       }},
      {"one removed, one inserted",
       [](Line& l) {
         l.RemovePoint(0);
         l.InsertPoint({0, 3, 0}, 0, 5, {1, 1, 0});
       }},
      {"opacity", [](Line& l) { l.SetTransparency(0.3, 1, 0); }},
  };
  asg::ASGContainer container;
  container.SetCurrentView(1);
  // Flattens all that the eye sees of a strip, positions, colours with alpha and line width, into
  // one list for a single comparison. A missing width attribute is written as -1, which no drawn
  // width equals.
  const auto strip = [](Line& line) {
    auto* geometry = dynamic_cast<osg::Geometry*>(line.GetDrawable());
    std::vector<float> out;
    if (!geometry) return out;
    const auto* vertices = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    const auto* colours = static_cast<const osg::Vec4Array*>(geometry->getColorArray());
    for (const osg::Vec3& v : *vertices) out.insert(out.end(), {v.x(), v.y(), v.z()});
    for (const osg::Vec4& c : *colours) out.insert(out.end(), {c.r(), c.g(), c.b(), c.a()});
    auto* width = dynamic_cast<osg::LineWidth*>(geometry->getStateSet()->getAttribute(osg::StateAttribute::LINEWIDTH));
    out.push_back(width ? width->getWidth() : -1.0f);
    return out;
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    Line line(&container, nullptr, true);
    line.SetCurrentView(1);
    line.AddPoint({0, 0, 0}, 2, {1, 0, 0});
    line.AddPoint({1, 0, 0}, 2, {1, 0, 0});
    line.Update(true, false, false);
    const osg::Drawable* drawn = line.GetDrawable();
    // The second update changes nothing and lets the strip settle with the line's look. The change
    // that follows then meets the state in which a refill might move the points alone.
    line.Update(true, false, false);
    c.change(line);
    line.Update(true, false, false);
    ASSERT_EQ(line.GetDrawable(), drawn) << "refilled in place";

    Line fresh(&container, nullptr, true);
    fresh.SetCurrentView(1);
    // The new line takes over the opacity that the changed one really applied, along with its
    // points, widths and colours. Nothing else about the history of the changed line is passed on.
    fresh.SetTransparency(line.GetAppliedState().material.GetOpacity(), 1, 0);
    for (size_t i = 0; i < line.GetPointCount(); ++i)
      fresh.AddPoint(line.GetPoint(static_cast<int>(i)), line.GetWidths()[i], line.GetColours()[i]);
    fresh.Update(true, false, false);
    EXPECT_EQ(strip(line), strip(fresh));
  }
}

// After every redraw the bound list is the line's points with radius and
// size 0, whatever happened to the list or the points since the last one.
TEST(LineStrip, TheBoundHoldsThePointsAfterEveryRedraw) {
  asg::ASGContainer container;
  asg::ASGPLine2D line(&container, nullptr, true);
  const std::array<double, 3> red{1, 0, 0};
  line.AddPoint({0, 0, 0}, 1, red);
  line.AddPoint({1, 0, 0}, 1, red);
  // The steps act on one line in turn, so their effects add up. The point count goes 2, 2, 2, 3,
  // 3, 3 and finally 2.
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"first draw", [] {}},
      {"same points", [] {}},
      {"point moved",
       [&] {
         line.SetPoint(1, {1, 2, 3}, 1, red);
       }},
      {"point added",
       [&] {
         line.AddPoint({-1, 0, 4}, 1, red);
       }},
      {"sphere size set", [&] { line.SetSphereSize(0.25); }},
      {"entry added",
       [&] {
         // An entry from outside that belongs to no point. The next redraw has to drop it, or the
         // list would have four entries for three points.
         line.AddBoundEntry({{7, 7, 7}, 1, 0});
       }},
      {"point removed", [&] { line.RemovePoint(0); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    line.Update(true, false, false);
    const auto& bound = line.GetBoundList();
    ASSERT_EQ(bound.size(), line.GetPointCount());
    for (size_t i = 0; i < bound.size(); ++i) {
      EXPECT_EQ(bound[i].centre, line.GetPoint(static_cast<int>(i))) << i;
      EXPECT_EQ(bound[i].radius, 0.0) << i;
      // Stays 0 even after the step that sets a sphere size of 0.25, so that size does not find
      // its way into the entries of a line.
      EXPECT_EQ(bound[i].size, 0.0) << i;
    }
  }
}

// A redraw that finds a point moved writes every entry again, bit for bit:
// one whose point compared equal but for the sign of a zero takes that sign.
TEST(LineStrip, ARedrawnBoundHoldsEveryPointBitForBit) {
  asg::ASGContainer container;
  ASGPLine2D line(&container, nullptr, true);
  line.AddPoint({0, 0, 0}, 1, {1, 0, 0});
  line.AddPoint({1, 0, 0}, 1, {1, 0, 0});
  line.Update(true, false, false);
  // By value -0.0 equals 0.0, so this move alone would look like none. The real move of the second
  // point makes the redraw write the list.
  line.MovePoint(0, {-0.0, 0.0, -0.0});
  line.MovePoint(1, {1, 2, 3});
  line.Update(true, false, false);
  const std::vector<asg::BoundingSphere>& bound = line.GetBoundList();
  ASSERT_EQ(bound.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::array<double, 3> p = line.GetPoint(i);
    // Compared as bytes, because the == of doubles would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(bound[i].centre.data(), p.data(), sizeof p), 0) << i;
  }
}

TEST(LineStrip, StippleSmoothAndBlendReachBothGeodes) {
  asg::ASGContainer container;
  for (bool tube : {false, true}) {
    SCOPED_TRACE(tube ? "tube" : "strip");
    // Both kinds are handled through the base type, so the setters below are called in the same
    // way for the strip and for the tube.
    std::unique_ptr<ASGPLine2D> line = tube ? std::make_unique<ASGPLine3D>(&container, nullptr, true)
                                            : std::make_unique<ASGPLine2D>(&container, nullptr, true);
    line->AddPoint({0, 0, 0}, 1, {1, 1, 1});
    line->AddPoint({1, 0, 0}, 1, {1, 1, 1});
    line->BuildNode();
    ASSERT_NE(line->GetBackGeode(), nullptr);
    for (osg::Geode* geode :
         {static_cast<osg::Geode*>(line->GetGeode()), static_cast<osg::Geode*>(line->GetBackGeode())}) {
      const osg::StateSet* state = geode->getStateSet();
      // The tube is lit and the strip is not. Masking with ON lets a strip pass whether lighting
      // is switched off or just not set.
      EXPECT_EQ(state->getMode(GL_LIGHTING) & osg::StateAttribute::ON, tube ? osg::StateAttribute::ON : 0u);
      EXPECT_TRUE(state->getMode(GL_LINE_SMOOTH) & osg::StateAttribute::ON);
    }
    line->SetStipple(true);
    line->SetLineSmooth(false);
    line->SetBlend(false);
    EXPECT_TRUE(line->GetStipple());
    EXPECT_FALSE(line->GetLineSmooth());
    for (osg::Geode* geode :
         {static_cast<osg::Geode*>(line->GetGeode()), static_cast<osg::Geode*>(line->GetBackGeode())}) {
      const osg::StateSet* state = geode->getStateSet();
      auto* stipple = dynamic_cast<const osg::LineStipple*>(state->getAttribute(osg::StateAttribute::LINESTIPPLE));
      ASSERT_NE(stipple, nullptr);
      EXPECT_EQ(stipple->getFactor(), 1);
      // The pattern has 16 bits and is read from the lowest one. 0x7F sets the lower seven, so at
      // factor 1 seven pixels are drawn and nine left out.
      EXPECT_EQ(stipple->getPattern(), 0x7F);
      EXPECT_TRUE(state->getMode(GL_LINE_STIPPLE) & osg::StateAttribute::ON);
      EXPECT_FALSE(state->getMode(GL_LINE_SMOOTH) & osg::StateAttribute::ON);
      EXPECT_FALSE(state->getMode(GL_BLEND) & osg::StateAttribute::ON);
    }
    line->SetStipple(false);
    EXPECT_FALSE(line->GetGeode()->getStateSet()->getMode(GL_LINE_STIPPLE) & osg::StateAttribute::ON);
  }
}

TEST(TubeLook, TransparencyReachesTheVertexAlphasAtOnce) {
  asg::ASGContainer container;
  // The container's own update requests are switched off, so that they cannot cause a rebuild that
  // would hide a missing one in SetTransparency.
  container.SetFullUpdate(false);
  container.SetUpdateMode2(false);
  container.SetUpdateMode3(false);
  ASGPLine3D tube(&container, nullptr, true);
  tube.AddPoint({0, 0, 0}, 1, {0.3, 0.3, 0.3});
  tube.AddPoint({0, 0, 1}, 1, {0.3, 0.3, 0.3});
  tube.BuildNode();
  container.SetCurrentView(1);
  tube.SetCurrentView(1);
  tube.SetTransparency(0.25, 1, 0);
  auto* geometry = dynamic_cast<osg::Geometry*>(tube.GetDrawable());
  ASSERT_NE(geometry, nullptr);
  const auto* colours = static_cast<const osg::Vec4Array*>(geometry->getColorArray());
  // No Update is called after the opacity was set. The value has to be in the vertex colours
  // already, and the tube must not be left waiting for a rebuild.
  EXPECT_FLOAT_EQ((*colours)[0].a(), 0.25f);
  EXPECT_FALSE(tube.IsDirty());
}

TEST(TubeLook, SharedAndStoredMaterials) {
  asg::ASGContainer container;
  container.SetCurrentView(1);
  ASGPLine3D tube(&container, nullptr, true);
  asg::MaterialState stored;
  stored.Diffuse()[0] = 0.7;
  stored.Opacity() = 1.0;
  // The material is stored before the node is built, so that the first drawable already takes its
  // look from it. The 0.7 is the red of its diffuse colour and differs from the 0.3 of the points.
  tube.SetStoredMaterial(stored);
  tube.AddPoint({0, 0, 0}, 1, {0.3, 0.3, 0.3});
  tube.AddPoint({0, 0, 1}, 1, {0.3, 0.3, 0.3});
  tube.BuildNode();
  // The held material is the look of the first drawable.
  EXPECT_DOUBLE_EQ(tube.GetViewStateMap().at(1).material.values[3], 0.7);
  osg::Drawable* drawable = tube.GetDrawable();
  ASSERT_NE(drawable, nullptr);
  // Asks the state set anew each time, since the override exchanges the material object and a
  // pointer kept from before would show the old one.
  const auto shownMaterial = [&] { return drawable->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL); };
  tube.SetMaterialOverride(true, 1);
  EXPECT_EQ(shownMaterial(), container.GetSharedMaterial());
  EXPECT_EQ(tube.GetDrawable(), drawable);
  tube.ReapplyMaterial();
  // Applying the material again while the override is on must not bring the tube's own material
  // back.
  EXPECT_EQ(shownMaterial(), container.GetSharedMaterial());
  tube.SetMaterialOverride(false, 1);
  EXPECT_NE(shownMaterial(), container.GetSharedMaterial());
  // Switching the override off has to give the tube a material of its own again. Merely removing
  // the shared one would leave a null pointer here.
  EXPECT_NE(shownMaterial(), nullptr);
}

}  // namespace
