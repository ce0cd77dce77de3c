/*
 * Turns one triangle geometry into VRML or X3D text. Both writers gather a Pose and the vertex and
 * normal arrays, then write through an ExportText buffer that follows the stream's number format.
 * ForEachTriangle runs once for each index list, so the lists of one call hold the same triangles
 * in the same order. The stream's precision and float field must be set before the call, because
 * ExportText takes them at construction. The text is handed to the stream before the warning about
 * dropped triangles is logged.
 */
#include "scene/GeometryExport.h"

#include <cmath>
#include <locale>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/PrimitiveSet>
#include <string>

#include "base/LogSystem.h"
#include "scene/ExportText.h"

namespace asg {

namespace detail {

ExportText::ExportText(std::ostream& os) : os_(os) {
  // The extra 4096 bytes leave room for text that passes the chunk mark before the next string
  // append hands the buffer over.
  buffer_.reserve(kChunk + 4096);
  const std::ios_base::fmtflags flags = os.flags();
  const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
  // A negative precision prints as the default six digits.
  precision_ = os.precision() < 0 ? 6 : static_cast<int>(os.precision());
  if (field == std::ios_base::fixed)
    format_ = std::chars_format::fixed;
  else if (field == std::ios_base::scientific)
    format_ = std::chars_format::scientific;
  const auto& punct = std::use_facet<std::numpunct<char>>(os.getloc());
  // Fixed and scientific set together mean hexadecimal floats. Grouping matters for indices too: a
  // locale with thousands separators would print 1234 as 1,234.
  useStream_ = field == (std::ios_base::fixed | std::ios_base::scientific) ||
               (flags & (std::ios_base::showpos | std::ios_base::uppercase | std::ios_base::showpoint)) ||
               punct.decimal_point() != '.' || !punct.grouping().empty();
  // copyfmt also copies the width, which would pad the first number, so it is cleared at once.
  if (useStream_) {
    fallback_.copyfmt(os);
    fallback_.width(0);
  }
  // A width left on the stream would pad only the first text it prints.
  os.width(0);
}

void ExportText::Real(double value) {
  if (useStream_) {
    // The string stream is reused for each number, so the previous digits are emptied first.
    fallback_.str(std::string());
    fallback_ << value;
    buffer_.append(fallback_.view());
    return;
  }
  char digits[512];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, format_, precision_);
  // to_chars reports an error when the digits do not fit: 0.5 in fixed format with precision 600
  // needs 602 characters.
  if (r.ec == std::errc()) {
    buffer_.append(digits, r.ptr);
    return;
  }
  // A fixed number too long for the buffer: the stream prints it.
  std::ostringstream wide;
  wide.copyfmt(os_);
  wide.width(0);
  wide << value;
  buffer_.append(wide.view());
}

void ExportText::Index(uint32_t value) {
  if (useStream_) {
    fallback_.str(std::string());
    fallback_ << value;
    buffer_.append(fallback_.view());
    return;
  }
  // The largest 32-bit index, 4294967295, has ten digits, so this conversion cannot run out of
  // room and its error code is not tested.
  char digits[16];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
  buffer_.append(digits, r.ptr);
}

// Uses the unformatted write, which ignores width and fill. The stream itself is not flushed.
void ExportText::Flush() {
  if (buffer_.empty()) return;
  os_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace detail

namespace {

using detail::ExportText;

// The corner order to write: kVRML keeps the stored order, kX3D turns the odd triangles of a
// strip, and kX3DMirrored gives the reverse of kX3D.
enum class Winding { kVRML, kX3D, kX3DMirrored };

// Three vertex indices in the order they are to be written. The strip flag only affects the X3D
// line breaks.
struct Triangle {
  uint32_t a, b, c;
  bool strip;
};

// The indices of one primitive set: element sets by their index, array
// sets by their consecutive vertices.
class SetIndices {
 public:
  // Holds a reference and perhaps a pointer into the set's own storage, so the set must outlive
  // this object and keep its size. An empty 32-bit set has no front element to point at, hence the
  // null.
  explicit SetIndices(const osg::PrimitiveSet& set) : set_(set) {
    if (set.getType() == osg::PrimitiveSet::DrawElementsUIntPrimitiveType)
      direct_ = static_cast<const osg::DrawElementsUInt&>(set).empty()
                    ? nullptr
                    : &static_cast<const osg::DrawElementsUInt&>(set).front();
    if (set.getType() == osg::PrimitiveSet::DrawArraysPrimitiveType)
      first_ = static_cast<uint32_t>(static_cast<const osg::DrawArrays&>(set).getFirst());
    arrays_ = set.getType() == osg::PrimitiveSet::DrawArraysPrimitiveType;
    readable_ = arrays_ || set.getType() == osg::PrimitiveSet::DrawElementsUIntPrimitiveType ||
                set.getType() == osg::PrimitiveSet::DrawElementsUShortPrimitiveType ||
                set.getType() == osg::PrimitiveSet::DrawElementsUBytePrimitiveType;
    // A set of any other type counts as empty, so the triangle loops pass over it without reading
    // an index.
    count_ = readable_ ? set.getNumIndices() : 0;
  }
  size_t Count() const { return count_; }
  // i must be below Count(); nothing checks it here. Array sets compute the index, so first 10 and
  // i 2 give 12. Short and byte sets go through the set's virtual index().
  uint32_t operator[](size_t i) const {
    if (direct_) return direct_[i];
    if (arrays_) return first_ + static_cast<uint32_t>(i);
    return set_.index(static_cast<unsigned>(i));
  }

 private:
  const osg::PrimitiveSet& set_;
  const GLuint* direct_ = nullptr;
  uint32_t first_ = 0;
  bool arrays_ = false;
  bool readable_ = false;
  size_t count_ = 0;
};

// Calls visit(Triangle) for every triangle whose three indices lie below
// the vertex count, in the order of the writer; returns how many were left
// out.
template <class Visit>
size_t ForEachTriangle(const osg::Geometry& geometry, size_t vertexCount, Winding winding, Visit&& visit) {
  size_t dropped = 0;
  // The one place where indices are tested against the vertex count, so visitors may use them
  // without a test of their own. With no vertices every triangle is dropped.
  auto emit = [&](uint32_t a, uint32_t b, uint32_t c, bool strip) {
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
      ++dropped;
    else
      visit(Triangle{a, b, c, strip});
  };
  const bool mirrored = winding == Winding::kX3DMirrored;
  for (unsigned s = 0; s < geometry.getNumPrimitiveSets(); ++s) {
    const osg::PrimitiveSet* set = geometry.getPrimitiveSet(s);
    if (!set) continue;
    const SetIndices i(*set);
    const size_t m = i.Count();
    switch (set->getMode()) {
      case GL_TRIANGLES:
        // Written as k + 2 < m because m - 2 would wrap round for unsigned m below 2. Leftover
        // indices are ignored: 7 indices give the triangles at 0 and 3.
        for (size_t k = 0; k + 2 < m; k += 3) {
          if (mirrored)
            emit(i[k + 2], i[k + 1], i[k], false);
          else
            emit(i[k], i[k + 1], i[k + 2], false);
        }
        break;
      case GL_TRIANGLE_STRIP:
        // For the strip 0 1 2 3 the triangle at k = 1 is written 1 2 3 by kVRML, 2 1 3 by kX3D and
        // 3 1 2 by kX3DMirrored, which is 2 1 3 backwards.
        for (size_t k = 0; k + 2 < m; ++k) {
          const bool even = k % 2 == 0;
          // X3D keeps OpenGL's front faces (its faces are one-sided): the
          // odd triangles of a strip turn round, and a mirror reverses all.
          if (winding == Winding::kVRML)
            emit(i[k], i[k + 1], i[k + 2], true);
          else if (!mirrored)
            even ? emit(i[k], i[k + 1], i[k + 2], true) : emit(i[k + 1], i[k], i[k + 2], true);
          else
            even ? emit(i[k + 2], i[k + 1], i[k], true) : emit(i[k + 2], i[k], i[k + 1], true);
        }
        break;
      case GL_TRIANGLE_FAN:
        // Every triangle shares the first index: the fan 0 1 2 3 gives 0 1 2 and 0 2 3, or 2 1 0
        // and 3 2 0 when mirrored.
        for (size_t k = 2; k < m; ++k) {
          if (mirrored)
            emit(i[k], i[k - 1], i[0], false);
          else
            emit(i[0], i[k - 1], i[k], false);
        }
        break;
      default:
        break;
    }
  }
  return dropped;
}

// The placement as both formats write it, with an axis and an angle in radians. The defaults are
// the identity and stand for whatever the caller leaves null.
struct Pose {
  double axis[3] = {0, 0, 1};
  double angle = 0;
  double scale[3] = {1, 1, 1};
  double translation[3] = {0, 0, 0};
};

Pose MakePose(const osg::MatrixTransform* transform, const double q[4], const double scale[3],
              const double position[3]) {
  Pose pose;
  if (q) {
    const double s = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // atan2 needs only the ratio of its arguments, so the parameters need not have unit length.
    // For (0.7071, 0, 0, 0.7071) s is 0.7071, the angle 1.5708 and the axis 0 0 1. When s is 0
    // there is no direction to divide out, and the default axis stays.
    pose.angle = 2 * std::atan2(s, q[0]);
    if (s != 0)
      for (int k = 0; k < 3; ++k) pose.axis[k] = q[k + 1] / s;
  }
  if (scale)
    for (int k = 0; k < 3; ++k) pose.scale[k] = scale[k];
  if (transform) {
    // Only the translation is read from the node's matrix; rotation and scale come from the
    // arguments.
    const osg::Vec3d t = transform->getMatrix().getTrans();
    for (int k = 0; k < 3; ++k) pose.translation[k] = t[k];
  } else if (position) {
    for (int k = 0; k < 3; ++k) pose.translation[k] = position[k];
  }
  return pose;
}

// The geometry's arrays as the writers read them; normals count only when
// there is one for every vertex, and are left out of the text otherwise.
struct Arrays {
  const osg::Vec3Array* vertices = nullptr;
  const osg::Vec3Array* normals = nullptr;
  size_t n = 0;
  bool withNormals = true;
};

// An array of another element type, such as double vectors, fails the cast and counts as absent.
Arrays ArraysOf(const osg::Geometry* geometry) {
  Arrays a;
  if (!geometry) return a;
  a.vertices = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
  a.n = a.vertices ? a.vertices->size() : 0;
  a.normals = dynamic_cast<const osg::Vec3Array*>(geometry->getNormalArray());
  // With no vertices this is true even without a normal array; the loops then run zero times and
  // never touch the null pointer. Four vertices with a single overall normal give false.
  a.withNormals = a.n == 0 || (a.normals && a.normals->size() >= a.n);
  return a;
}

void Three(ExportText& out, const double v[3], char sep = ' ') {
  out.Real(v[0]);
  out << sep;
  out.Real(v[1]);
  out << sep;
  out.Real(v[2]);
}

void Three(ExportText& out, const osg::Vec3& v, char sep = ' ') {
  out.Real(v.x());
  out << sep;
  out.Real(v.y());
  out << sep;
  out.Real(v.z());
}

void WarnDropped(size_t dropped, std::string_view owner, size_t n) {
  if (dropped == 0) return;
  // The view need not end in a zero byte, which %s requires, so it is copied into a string.
  const std::string name(owner.empty() ? std::string_view("a primitive") : owner);
  Log(LogChan::VYNSCRIPT.Warning,
      "WARNING  :  %zu triangles of '%s' name vertices beyond its %zu and were left out of the export.\n", dropped,
      name.c_str(), n);
}

}  // namespace

void ExportVRML(std::ostream& os, const osg::Geometry* geometry, const double colour[3], double transparency,
                const osg::MatrixTransform* transform, const double rotation[4], const double scale[3],
                const double position[3], std::string_view owner) {
  const Pose pose = MakePose(transform, rotation, scale, position);
  const Arrays arrays = ArraysOf(geometry);
  const double black[3] = {0, 0, 0};
  // The caller may pass no colour; black is written then.
  const double* rgb = colour ? colour : black;
  ExportText out(os);
  out << "Transform {\ncenter 0.000000 0.000000 0.000000\nrotation ";
  Three(out, pose.axis);
  out << ' ';
  out.Real(pose.angle);
  out << "\nscale ";
  Three(out, pose.scale);
  out << "\nscaleOrientation 0.000000 0.000000 1.000000 0.000000\ntranslation ";
  Three(out, pose.translation);
  out << "\nchildren [\nShape {\ngeometry IndexedFaceSet {\ncoord Coordinate { point [\n";
  for (size_t v = 0; v < arrays.n; ++v) {
    Three(out, (*arrays.vertices)[v]);
    out << ",\n";
  }
  out << "] }\n";
  if (arrays.withNormals) {
    out << "normal Normal{ vector [\n";
    for (size_t v = 0; v < arrays.n; ++v) {
      Three(out, (*arrays.normals)[v]);
      out << ",\n";
    }
    out << "] }\n";
  }
  out << "color Color{ color [\n";
  Three(out, rgb);
  out << "\n] }\ncoordIndex [\n";
  size_t dropped = 0;
  if (geometry) {
    auto line = [&](const Triangle& t) {
      out.Index(t.a);
      out << ", ";
      out.Index(t.b);
      out << ", ";
      out.Index(t.c);
      out << ", -1,\n";
    };
    // Only this pass keeps the count, since the later ones drop the same triangles and would count
    // them again.
    dropped = ForEachTriangle(*geometry, arrays.n, Winding::kVRML, line);
    out << "]\n";
    if (arrays.withNormals) {
      // The same visitor in the same winding pairs each corner with the normal of its own vertex.
      out << "normalIndex [\n";
      ForEachTriangle(*geometry, arrays.n, Winding::kVRML, line);
      out << "]\n";
    }
    out << "colorIndex [\n";
    // The colour list holds one entry, so every corner names colour 0. There must be one group for
    // each triangle in coordIndex.
    ForEachTriangle(*geometry, arrays.n, Winding::kVRML, [&](const Triangle&) { out << "0, 0, 0, -1,\n"; });
    out << "]\n";
  } else {
    out << "]\nnormalIndex [\n]\ncolorIndex [\n]\n";
  }
  out << "ccw TRUE\nsolid FALSE\n}\nappearance Appearance {\nmaterial Material {\nambientIntensity 0.125000\n"
         "diffuseColor ";
  Three(out, rgb);
  out << "\nemissiveColor 0.000000 0.000000 0.000000\nshininess 0.006250\nspecularColor 0.300000 0.300000 "
         "0.300000\ntransparency ";
  out.Real(transparency);
  out << "\n}\n}\n}\n]}\n";
  out.Flush();
  WarnDropped(dropped, owner, arrays.n);
}

void ExportX3D(std::ostream& os, const osg::Geometry* geometry, const double colour[3], double,
               const osg::MatrixTransform* transform, const double rotation[4], const double scale[3],
               const double position[3], std::string_view owner) {
  const Pose pose = MakePose(transform, rotation, scale, position);
  const Arrays arrays = ArraysOf(geometry);
  const double black[3] = {0, 0, 0};
  const double* rgb = colour ? colour : black;
  // An odd number of negative factors mirrors: scale 1 -1 1 gives -1 and reverses the triangles,
  // while -1 -1 1 gives 1 and does not.
  const Winding winding = pose.scale[0] * pose.scale[1] * pose.scale[2] < 0 ? Winding::kX3DMirrored : Winding::kX3D;
  ExportText out(os);
  out << "<Transform center='0.0000 0.0000 0.0000' rotation='";
  Three(out, pose.axis);
  out << ' ';
  out.Real(pose.angle);
  out << "' scale='";
  Three(out, pose.scale);
  out << "' translation='";
  Three(out, pose.translation);
  out << "'>\n<Shape>\n<Appearance>\n<Material diffuseColor='";
  Three(out, rgb);
  out << "'/>\n</Appearance>\n<IndexedFaceSet convex='false' solid='true' coordIndex='";
  // Ends in a string, not a single character, so each triangle also gives the buffer a chance to
  // be handed over in chunks.
  auto triangle = [&](const Triangle& t) {
    out.Index(t.a);
    out << ' ';
    out.Index(t.b);
    out << ' ';
    out.Index(t.c);
    out << " -1 ";
  };
  size_t dropped = 0;
  if (geometry) {
    dropped = ForEachTriangle(*geometry, arrays.n, winding, [&](const Triangle& t) {
      triangle(t);
      if (t.strip) out << '\n';
    });
    if (arrays.withNormals) {
      // The leading quote closes coordIndex. Without normals that attribute is left open here and
      // closed by the quote that ends the start tag.
      out << "' normalIndex='";
      ForEachTriangle(*geometry, arrays.n, winding, [&](const Triangle& t) {
        triangle(t);
        out << '\n';
      });
    }
  } else {
    out << "' normalIndex='";
  }
  out << "'>\n<Coordinate point='";
  for (size_t v = 0; v < arrays.n; ++v) {
    const osg::Vec3& p = (*arrays.vertices)[v];
    for (int k = 0; k < 3; ++k) {
      out.Real(p[k]);
      out << ' ';
    }
  }
  out << "'/>\n";
  // Must agree with the test that wrote normalIndex, or the indices would refer to a Normal
  // element that is not there.
  if (arrays.withNormals) {
    out << "<Normal vector='";
    for (size_t v = 0; v < arrays.n; ++v) {
      const osg::Vec3& m = (*arrays.normals)[v];
      for (int k = 0; k < 3; ++k) {
        out.Real(m[k]);
        out << ' ';
      }
      out << '\n';
    }
    out << "'/>\n";
  }
  out << "</IndexedFaceSet>\n</Shape>\n</Transform>\n";
  out.Flush();
  WarnDropped(dropped, owner, arrays.n);
}

}  // namespace asg
