// The line strip and the point lists that the tube shares with it.
#include "scene/ASGPLine.h"

#include <algorithm>
#include <cmath>
#include <osg/Geometry>
#include <osg/LineStipple>
#include <osg/LineWidth>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

// No geometry exists until the first Rebuild. Lighting is off so that the line shows its vertex
// colours directly.
ASGPLine2D::ASGPLine2D(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  SetLineFlag(true);
  SetGeodeMode(GL_LIGHTING, false);
  SetGeodeMode(GL_LINE_SMOOTH, true);
  SetGeodeMode(GL_BLEND, true);
  SetDrawable(nullptr);
  SetDirty(false);
  SetPosition(0, 0, 0);
}

// Gives back the reference that CreateGeometry took on the strip.
ASGPLine2D::~ASGPLine2D() {
  if (strip_) strip_->unref();
}

void ASGPLine2D::SetGeodeMode(uint32_t mode, bool on) {
  const auto value = on ? osg::StateAttribute::ON : osg::StateAttribute::OFF;
  GetGeode()->getOrCreateStateSet()->setMode(mode, value);
  if (GetBackGeode()) GetBackGeode()->getOrCreateStateSet()->setMode(mode, value);
}

osg::Node* ASGPLine2D::BuildNode() {
  Rebuild();
  SetBuilt(true);
  return GetTransform();
}

// MovePoint changes only the point list, so its result shows after a full update or once the line
// has been marked dirty.
void ASGPLine2D::Update(bool full, bool, bool) {
  if (full || IsDirty()) Rebuild();
  SetDirty(false);
}

// The old drawable has to leave the geodes before SetDrawable overwrites the pointer through which
// it is found. A null geometry leaves the line without a drawable.
void ASGPLine2D::ReplaceDrawable(osg::Geometry* geometry) {
  if (GetDrawable()) RemoveDrawable(GetDrawable());
  SetDrawable(geometry);
}

// Tries to reuse the present strip and builds a new one only when RefillStrip declines. With fewer
// than two points CreateGeometry returns null, and the old line is taken off the geodes.
void ASGPLine2D::Rebuild() {
  // Arrows and measure lines are redrawn at every step with the same number
  // of points: a new geometry each time would cost a dozen allocations, new
  // culling and light-model attributes and a new vertex buffer.
  if (RefillStrip()) return;
  osg::Geometry* geometry = CreateGeometry();
  ReplaceDrawable(geometry);
  if (geometry) AddDrawable(geometry);
}

osg::Geometry* ASGPLine2D::CreateGeometry() {
  // The three lists run in parallel, one entry per point, so the size of any of them is the point
  // count.
  if (widths_.size() < 2) return nullptr;
  auto* geometry = new osg::Geometry;
  // Lines are redrawn from new points on every recorded step.
  geometry->setUseDisplayList(false);
  const bool bufferObjects = points_.size() > 2;
  geometry->setUseVertexBufferObjects(bufferObjects);
  auto* vertices = new osg::Vec3Array;
  auto* colours = new osg::Vec4Array;
  auto* strip = new osg::DrawElementsUInt(GL_LINE_STRIP);
  const auto opacity = static_cast<float>(GetAppliedState().material.GetOpacity());
  float width = 0.0f;
  for (size_t i = 0; i < points_.size(); ++i) {
    const Point& p = points_[i];
    const Colour& c = colours_[i];
    vertices->push_back(osg::Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
    colours->push_back(
        osg::Vec4(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), opacity));
    strip->push_back(static_cast<unsigned>(i));
    // Line width is one state for the whole strip, so the widest point decides: widths 1, 3 and 2
    // draw a line of width 3.
    width = std::max(width, static_cast<float>(widths_[i]));
  }
  geometry->setVertexArray(vertices);
  geometry->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
  geometry->addPrimitiveSet(strip);
  // Two points (every arrow's line, a measure's) go to the card with each
  // frame instead: marking a buffer object for upload at every refill, over
  // hundreds of arrows, cost a step more than the points themselves.
  if (!bufferObjects)
    for (osg::BufferData* data : {static_cast<osg::BufferData*>(vertices), static_cast<osg::BufferData*>(colours),
                                  static_cast<osg::BufferData*>(strip)})
      data->setBufferObject(nullptr);
  auto* lineWidth = new osg::LineWidth(1.0f);
  lineWidth->setWidth(width);
  geometry->getOrCreateStateSet()->setAttributeAndModes(lineWidth);
  // An own reference keeps strip_ valid after the geodes drop it, so RefillStrip and the
  // destructor can still use the pointer.
  geometry->ref();
  if (strip_) strip_->unref();
  strip_ = geometry;
  stripWidth_ = lineWidth;
  // Records which stroke state and opacity the strip now shows; RefillStrip compares against both
  // to skip the colours.
  heldStroke_ = strokeCount_;
  heldOpacity_ = opacity;
  ComputeBound();
  return geometry;
}

// Writes the current points into the existing arrays and returns false when a new geometry is
// needed. The point count must be unchanged, because the index list and the choice about buffer
// objects were made for it. All checks come before the first write, so a refusal leaves the strip
// untouched.
bool ASGPLine2D::RefillStrip() {
  const size_t n = points_.size();
  if (!strip_ || GetDrawable() != strip_ || n < 2) return false;
  osg::Array* vertexArray = strip_->getVertexArray();
  if (!vertexArray || vertexArray->getType() != osg::Array::Vec3ArrayType || vertexArray->getNumElements() != n)
    return false;
  const auto opacity = static_cast<float>(GetAppliedState().material.GetOpacity());
  // A NaN opacity never compares equal: such a strip is recoloured.
  const bool strokeHeld = heldStroke_ == strokeCount_ && heldOpacity_ == opacity;
  osg::Array* colourArray = strokeHeld ? nullptr : strip_->getColorArray();
  if (!strokeHeld &&
      (!colourArray || colourArray->getType() != osg::Array::Vec4ArrayType || colourArray->getNumElements() != n))
    return false;
  auto* vertices = static_cast<osg::Vec3Array*>(vertexArray);
  bool moved = false;
  for (size_t i = 0; i < n; ++i) {
    const Point& p = points_[i];
    const osg::Vec3 v(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    // Compared as floats, as they are drawn: a move from 1.0 to 1.0 + 1e-9 gives the same float
    // and causes no upload.
    if (v != (*vertices)[i]) {
      (*vertices)[i] = v;
      moved = true;
    }
  }
  // Only what changed goes to the graphics card again.
  if (moved) {
    vertices->dirty();
    // OSG caches a drawable's bound for culling; without this a moved line could be culled by its
    // old place.
    strip_->dirtyBound();
  }
  if (!strokeHeld) {
    auto* colours = static_cast<osg::Vec4Array*>(colourArray);
    float width = 0.0f;
    bool recoloured = false;
    for (size_t i = 0; i < n; ++i) {
      const Colour& c = colours_[i];
      const osg::Vec4 rgba(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), opacity);
      if (rgba != (*colours)[i]) {
        (*colours)[i] = rgba;
        recoloured = true;
      }
      width = std::max(width, static_cast<float>(widths_[i]));
    }
    if (recoloured) colours->dirty();
    // The width sits in a state attribute, not in the arrays, so a change of width alone uploads
    // no colours.
    if (stripWidth_ && stripWidth_->getWidth() != width) stripWidth_->setWidth(width);
    heldStroke_ = strokeCount_;
    heldOpacity_ = opacity;
  }
  // Runs even if no float changed, since the bound list holds the points in double precision.
  ComputeBound();
  return true;
}

// Keeps one sphere of radius 0 per point, in point order. A changed count, say from 2 to 3,
// refills the list; otherwise it is rewritten only if some entry differs.
void ASGPLine2D::ComputeBound() {
  // Most steps redraw a line through the points it had; a list that holds
  // them already stays. A NaN never compares equal and is written again.
  const std::vector<BoundingSphere>& held = GetBoundList();
  const size_t n = points_.size();
  if (held.size() != n) {
    ClearBoundList();
    for (const Point& p : points_) AddBoundEntry(BoundingSphere{{p[0], p[1], p[2]}, 0.0, 0.0});
    return;
  }
  bool same = true;
  for (size_t i = 0; same && i < n; ++i)
    same = held[i].centre == points_[i] && held[i].radius == 0.0 && held[i].size == 0.0;
  if (same) return;
  // Every entry, those that compared equal too: a signed zero takes the
  // point's sign.
  const std::span<BoundingSphere> list = RewriteBoundList();
  for (size_t i = 0; i < n; ++i) list[i] = BoundingSphere{points_[i], 0.0, 0.0};
}

// ---- Point lists ----

bool ASGPLine2D::AddPoint(const Point& point, double width, const Colour& colour) {
  // Every edit that can change widths, colours or the number of points is counted, which makes the
  // next RefillStrip look at the colours again.
  CountStrokeChange();
  points_.push_back(point);
  widths_.push_back(width);
  colours_.push_back(colour);
  return true;
}

// An index equal to the count appends, and is tested before the range check for that reason. With
// three points, index 1 moves the old points 1 and 2 to 2 and 3.
bool ASGPLine2D::InsertPoint(const Point& point, int index, double width, const Colour& colour) {
  if (index == static_cast<int>(points_.size())) return AddPoint(point, width, colour);
  if (!InRange(index)) return false;
  CountStrokeChange();
  points_.insert(points_.begin() + index, point);
  widths_.insert(widths_.begin() + index, width);
  colours_.insert(colours_.begin() + index, colour);
  return true;
}

// Later points move down by one index, in all three lists alike.
bool ASGPLine2D::RemovePoint(int index) {
  if (!InRange(index)) return false;
  CountStrokeChange();
  points_.erase(points_.begin() + index);
  widths_.erase(widths_.begin() + index);
  colours_.erase(colours_.begin() + index);
  return true;
}

bool ASGPLine2D::SetPoint(int index, const Point& point, double width, const Colour& colour) {
  if (!InRange(index)) return false;
  CountStrokeChange();
  points_[index] = point;
  widths_[index] = width;
  colours_[index] = colour;
  return true;
}

// Leaves the stroke count alone, unlike SetPoint, so a line that only moves skips the colour and
// width pass in RefillStrip.
bool ASGPLine2D::MovePoint(int index, const Point& point) {
  if (!InRange(index)) return false;
  points_[index] = point;
  return true;
}

// An index out of range reads as the origin, which a caller cannot tell from a real point there.
ASGPLine2D::Point ASGPLine2D::GetPoint(int index) const { return InRange(index) ? points_[index] : Point{0, 0, 0}; }

double ASGPLine2D::GetWidth(int index) const { return InRange(index) ? widths_[index] : -2.0; }

// Searches back from the index for the nearest width above -0.5; lower values count as not set.
// Widths 2, -1, -1 give 2 for index 2, while -1, 3 give -2 for index 0. An index out of range
// starts at the last point, and an empty list gives -2.
double ASGPLine2D::GetEffectiveWidth(int index) const {
  const size_t last = InRange(index) ? static_cast<size_t>(index) + 1 : widths_.size();
  for (size_t i = last; i-- > 0;)
    if (widths_[i] > -0.5) return widths_[i];
  return -2.0;
}

void ASGPLine2D::SetWidth(int index, double width) {
  if (!InRange(index)) return;
  CountStrokeChange();
  widths_[index] = width;
}

// The line drawn so far stays in the scene until the next Rebuild takes it off.
bool ASGPLine2D::ClearPoints() {
  CountStrokeChange();
  points_.clear();
  widths_.clear();
  colours_.clear();
  return true;
}

// ---- Appearance ----

void ASGPLine2D::SetLineSmooth(bool on) {
  SetGeodeMode(GL_LINE_SMOOTH, on);
  lineSmooth_ = on;
}

void ASGPLine2D::SetBlend(bool on) {
  SetGeodeMode(GL_BLEND, on);
  blend_ = on;
}

void ASGPLine2D::SetStipple(bool on) {
  const auto value = on ? osg::StateAttribute::ON : osg::StateAttribute::OFF;
  // Pattern 0x7F has the low 7 of its 16 bits set: 7 pixels drawn, 9 skipped. A new attribute
  // replaces the one an earlier call set.
  GetGeode()->getOrCreateStateSet()->setAttributeAndModes(new osg::LineStipple(1, 0x7F), value);
  if (GetBackGeode()) GetBackGeode()->getOrCreateStateSet()->setAttributeAndModes(new osg::LineStipple(1, 0x7F), value);
  stipple_ = on;
}

// ---- Redundant points ----

namespace {

using PointVec = std::array<double, 3>;

PointVec PointDifference(const PointVec& a, const PointVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

double PointNorm(const PointVec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Drops points that repeat a neighbour or lie inside a straight run, in one marking pass and one
// erasing pass. For (0,0,0), (1,0,0), (2,0,0), (2,1,0) the second is marked when the third
// continues its direction, and the corner at the third stays. The first point is always kept; if
// all coincide, it alone remains.
void ASGPLine2D::RemoveRedundantPoints() {
  const size_t n = points_.size();
  if (n < 2) return;
  // Kept between calls: muscles thin their paths at every rebuild.
  std::vector<unsigned char>& marked = redundant_;
  marked.assign(n, 0);
  size_t anchor = 0;
  PointVec d{0, 0, 0};
  bool hasDirection = false;
  for (size_t i = 1; i < n; ++i) {
    if (!hasDirection || i - anchor < 2) {
      const PointVec v = PointDifference(points_[i], points_[anchor]);
      const double length = PointNorm(v);
      // A point on top of the anchor gives no direction, so it is marked and the next point is
      // measured from the same anchor.
      if (length <= 1e-6) {
        marked[i] = 1;
        hasDirection = false;
      } else {
        d = {v[0] / length, v[1] / length, v[2] / length};
        hasDirection = true;
      }
      continue;
    }
    const PointVec w = PointDifference(points_[i], points_[i - 1]);
    const double length = PointNorm(w);
    // A step this short counts as no bend, which also avoids dividing by a length of zero.
    bool same = length <= 1e-6;
    if (!same) {
      same = true;
      // Compared with the direction the run began with, not the previous segment's, so many tiny
      // bends add up and end the run instead of being thinned away.
      for (int c = 0; c < 3; ++c) same = same && std::abs(w[c] / length - d[c]) <= 0.001;
    }
    if (same) {
      // The point before is dropped, not this one, so the end of the run survives.
      marked[i - 1] = 1;
    } else {
      anchor = i - 1;
      d = {w[0] / length, w[1] / length, w[2] / length};
    }
  }
  // Runs of marked entries are erased together, from the end, so the
  // indices still to erase stay valid.
  for (size_t end = n; end > 0;) {
    if (!marked[end - 1]) {
      --end;
      continue;
    }
    size_t begin = end - 1;
    while (begin > 0 && marked[begin - 1]) --begin;
    // Counted only when something is erased, so a path without redundant points keeps its cheap
    // refill. Marks 0, 1, 1, 0 give one erase of entries 1 and 2.
    CountStrokeChange();
    points_.erase(points_.begin() + begin, points_.begin() + end);
    widths_.erase(widths_.begin() + begin, widths_.begin() + end);
    colours_.erase(colours_.begin() + begin, colours_.begin() + end);
    end = begin;
  }
}

}  // namespace asg
