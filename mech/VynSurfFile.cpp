/*
 * Holds a triangle mesh and fills it from a cache file, an STL file or another surface. Objects
 * with the same cache file name can share one set of arrays through a group in a registry common
 * to all living objects: ReadCacheFile joins an existing group before it reads, and registers a
 * new one only after a complete read. Groups belong to the registry and refer to their members by
 * raw pointer, so every object leaves its group on destruction. The other methods query the mesh
 * or move its vertices in place.
 */
#include "mech/VynSurfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "base/FileRead.h"
#include "mech/STLFile.h"

namespace AMech {
namespace detail {

/// Objects sharing the mesh of one cache file; the first member read it, or
/// is the oldest remaining one.
struct SurfFileGroup {
  // Not owned: each object takes itself out through LeaveGroup before it dies. The first member's
  // file name stands for the group.
  std::vector<CVynSurfFile_Implementation*> members;
};

struct SurfFileRegistry {
  // Held by pointer so that a group keeps its address when the vector grows; the members' group_
  // points at it.
  std::vector<std::unique_ptr<SurfFileGroup>> groups;
};

namespace {
/// A file opened for reading; regular files only.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) {
    // Checked before the open, since opening a FIFO for reading can block until a writer appears;
    // fstat then confirms the type of what was really opened.
    if (NonRegularFileReason(path)) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = uint64_t(info.st_size);
    ok_ = true;
  }
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool Ok() const { return ok_; }
  int Fd() const { return fd_; }
  uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  bool ok_ = false;
};

/// The registry lives while any surface file object holds it.
std::shared_ptr<SurfFileRegistry> AcquireRegistry() {
  // A weak pointer, so the registry goes with its last holder and the next object makes a new one.
  static std::weak_ptr<SurfFileRegistry> current;
  std::shared_ptr<SurfFileRegistry> registry = current.lock();
  if (!registry) {
    registry = std::make_shared<SurfFileRegistry>();
    current = registry;
  }
  return registry;
}
}  // namespace
}  // namespace detail

CVynSurfFile::~CVynSurfFile() = default;

CVynSurfFile_Implementation::CVynSurfFile_Implementation(std::u16string fileName)
    : fileName_(std::move(fileName)), registry_(detail::AcquireRegistry()) {}

CVynSurfFile_Implementation::CVynSurfFile_Implementation(const CVynSurfFile_Implementation& other)
    : CVynSurfFile(), fileName_(other.fileName_), registry_(detail::AcquireRegistry()) {
  // Copies the mesh into arrays of its own; the new object has the source's file name but enters
  // no group here.
  CopyFrom(other);
}

CVynSurfFile_Implementation::~CVynSurfFile_Implementation() { LeaveGroup(); }

CVynSurfFile* CVynSurfFile_Implementation::Clone(const CVynSurfFile_Implementation& source) {
  return new CVynSurfFile_Implementation(source);
}

void CVynSurfFile_Implementation::Allocate(int32_t nV, int32_t nT, bool zero) {
  nV_ = nV;
  nT_ = nT;
  // A fresh block rather than a resize of the old one, which other members of a group may still
  // hold.
  auto arrays = std::make_shared<Arrays>();
  auto size = [zero](auto& array, size_t n) { zero ? array.assign(n, 0) : array.resize(n); };
  size(arrays->vertices, 3 * size_t(nV));
  size(arrays->vertexNormals, 3 * size_t(nV));
  size(arrays->triangles, 3 * size_t(nT));
  size(arrays->neighbours, 3 * size_t(nT));
  size(arrays->triangleNormals, 3 * size_t(nT));
  size(arrays->triangleValues, size_t(nT));
  size(arrays->angles, 3 * size_t(nT));
  size(arrays->areas, size_t(nT));
  arrays->incidentStart.assign(size_t(nV) + 1, 0);
  arrays_ = std::move(arrays);
}

void CVynSurfFile_Implementation::ReleaseArrays() {
  arrays_.reset();
  nV_ = nT_ = 0;
  joined_ = false;
}

void CVynSurfFile_Implementation::LeaveGroup() {
  if (!group_) return;
  auto& members = group_->members;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
  if (!members.empty()) {
    // The oldest remaining member now stands first: if A leaves the group A, B, C, then B's
    // joined_ turns false and C's stays true.
    members.front()->joined_ = false;
  } else {
    auto& groups = registry_->groups;
    // The last member takes the group with it. The comparison needs group_, so it is cleared only
    // afterwards.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group_; }),
                 groups.end());
  }
  group_ = nullptr;
  joined_ = false;
}

bool CVynSurfFile_Implementation::JoinGroupOf(const std::u16string& name) {
  detail::SurfFileGroup* found = nullptr;
  for (const auto& group : registry_->groups) {
    if (!group->members.empty() && group->members.front()->fileName_ == name) {
      found = group.get();
      break;
    }
  }
  if (!found) return false;
  if (found == group_) return true;
  // found survives this call: it has members, and this object is not one of them.
  LeaveGroup();
  const CVynSurfFile_Implementation& first = *found->members.front();
  found->members.push_back(this);
  group_ = found;
  joined_ = true;
  nV_ = first.nV_;
  nT_ = first.nT_;
  meshScale_ = first.meshScale_;
  std::copy(first.boxMax_, first.boxMax_ + 3, boxMax_);
  std::copy(first.boxMin_, first.boxMin_ + 3, boxMin_);
  orientation_ = first.orientation_;
  arrays_ = first.arrays_;
  return true;
}

bool CVynSurfFile_Implementation::ReadCacheFile() {
  if (JoinGroupOf(fileName_)) return true;
  if (fileName_.empty()) return false;
  std::optional<std::string> native = detail::NativePath(fileName_);
  if (!native) return false;
  const detail::OpenFile file(*native);
  if (!file.Ok()) return false;
  // Up to here a failure leaves the present mesh as it was; from here on it is given up, even if
  // the read then fails.
  LeaveGroup();
  ReleaseArrays();
  meshScale_ = 0.0;
  // Registered only once the mesh is complete, so that no later object shares
  // what a failed read left behind.
  if (!ReadCacheFrom(file.Fd(), file.Size())) return false;
  auto group = std::make_unique<detail::SurfFileGroup>();
  group->members.push_back(this);
  group_ = group.get();
  registry_->groups.push_back(std::move(group));
  return true;
}

bool CVynSurfFile_Implementation::AdoptWrittenCacheFile() {
  if (!arrays_ || fileName_.empty()) return false;
  // A FORMAT 3 file holds every array bit for bit, and what a read derives
  // from them (angles, incidence) is derived from the same arrays here.
  LeaveGroup();
  if (JoinGroupOf(fileName_)) return true;
  format_ = 3;
  auto group = std::make_unique<detail::SurfFileGroup>();
  group->members.push_back(this);
  group_ = group.get();
  registry_->groups.push_back(std::move(group));
  return true;
}

bool CVynSurfFile_Implementation::ReadSTL(const std::u16string& path) {
  std::optional<std::string> native = detail::NativePath(path);
  detail::STLCornerReader reader;
  stlReport_ = {};
  const bool opened = native && reader.Open(*native);
  // Taken here so that a failed open is reported too, and again after the merge, which works on
  // the same reader.
  stlReport_ = reader.Report();
  // Three corners per facet must be countable in int32_t: 715827882 facets give 2147483646
  // corners, one below INT32_MAX.
  if (!opened || reader.Facets() > uint64_t(INT32_MAX / 3)) return false;
  const bool merged = MergeCorners(reader);
  stlReport_ = reader.Report();
  if (!merged) return false;
  ComputeNormals();
  ComputeNeighbours();
  std::fill(arrays_->triangleValues.begin(), arrays_->triangleValues.end(), -0.0001);
  ComputeMeshScaleAreasBox();
  ComputeAnglesAndIncidence(true);  // ComputeNeighbours built the lists
  return true;
}

void CVynSurfFile_Implementation::CopyFrom(const CVynSurfFile& source) {
  format_ = -1;
  orientation_ = source.GetOrientation();
  const int32_t nV = source.GetNumVertices(), nT = source.GetNumTriangles();
  // A member of a group would overwrite the arrays of the others: it takes
  // arrays of its own.
  if (group_ || !arrays_ || nV != nV_ || nT != nT_) {
    LeaveGroup();
    Allocate(nV, nT);
  }
  auto copy = [](const auto* from, auto& to) {
    // An array the source does not provide is skipped. The length comes from the target, which has
    // the source's vertex and triangle counts.
    if (from) std::copy(from, from + to.size(), to.begin());
  };
  copy(source.GetTriangles(), arrays_->triangles);
  copy(source.GetTriangleNeighbours(), arrays_->neighbours);
  copy(source.GetVertices(), arrays_->vertices);
  copy(source.GetVertexNormals(), arrays_->vertexNormals);
  copy(source.GetTriangleNormals(), arrays_->triangleNormals);
  copy(source.GetTriangleValues(), arrays_->triangleValues);
}

// incidentStart holds nV_ + 1 offsets into incident, so a vertex's list ends where the next one
// starts: offsets 0, 2, 5 give vertex 1 the start 2 and a count of 3. The returned pointer goes
// into the mesh's own arrays and must not outlive them.
const int32_t* CVynSurfFile_Implementation::GetVertexTriangles(int32_t vertex, int32_t& count) const {
  count = 0;
  if (!arrays_ || vertex < 0 || vertex >= nV_ || arrays_->incidentStart.size() != size_t(nV_) + 1) return nullptr;
  const int32_t start = arrays_->incidentStart[vertex];
  count = arrays_->incidentStart[vertex + 1] - start;
  return arrays_->incident.data() + start;
}

void CVynSurfFile_Implementation::CollectSmoothTriangles(int32_t vertex, int32_t triangle, int32_t previous,
                                                         double angleLimit, std::set<int32_t>& set) const {
  if (!arrays_ || triangle < 0 || triangle >= nT_) return;
  for (int k = 0; k < 3; ++k) {
    const int32_t next = arrays_->neighbours[3 * triangle + k];
    if (next < 0 || next >= nT_ || next == previous) continue;
    const int32_t* corners = &arrays_->triangles[3 * next];
    const bool hasVertex = corners[0] == vertex || corners[1] == vertex || corners[2] == vertex;
    // Walks from triangle to triangle round the vertex while the angle at the shared edge stays
    // below the limit. insert succeeds only for a triangle not yet in the set, which ends the
    // recursion. The starting triangle is not entered at the outset but can be reached round a
    // closed fan.
    if (hasVertex && arrays_->angles[3 * triangle + k] < angleLimit && set.insert(next).second) {
      CollectSmoothTriangles(vertex, next, triangle, angleLimit, set);
    }
  }
}

void CVynSurfFile_Implementation::TransformVertices(const CPointMap3D* map) {
  if (!map || !arrays_) return;
  for (int32_t v = 0; v < nV_; ++v) {
    double* p = &arrays_->vertices[3 * v];
    const double in[3] = {p[0], p[1], p[2]};
    map->TransformPoint(in, p);
  }
}

void CVynSurfFile_Implementation::ScaleVertices(double sx, double sy, double sz) {
  if (arrays_) {
    for (int32_t v = 0; v < nV_; ++v) {
      arrays_->vertices[3 * v] *= sx;
      arrays_->vertices[3 * v + 1] *= sy;
      arrays_->vertices[3 * v + 2] *= sz;
    }
  }
  // An odd number of negative factors mirrors the mesh: (-1, 1, 1) flips the orientation, while
  // (-1, -1, 1) is a half turn and keeps it.
  if (sx * sy * sz < 0) orientation_ = !orientation_;
}

void CVynSurfFile_Implementation::TranslateVertices(double dx, double dy, double dz) {
  if (!arrays_) return;
  for (int32_t v = 0; v < nV_; ++v) {
    arrays_->vertices[3 * v] += dx;
    arrays_->vertices[3 * v + 1] += dy;
    arrays_->vertices[3 * v + 2] += dz;
  }
}

void CVynSurfFile_Implementation::RotateVertices(const double* m) {
  if (!arrays_) return;
  for (int32_t v = 0; v < nV_; ++v) {
    double* p = &arrays_->vertices[3 * v];
    // All three coordinates are read before p is overwritten, as each result needs them all; m is
    // stored row by row.
    const double x = p[0], y = p[1], z = p[2];
    p[0] = m[0] * x + m[1] * y + m[2] * z;
    p[1] = m[3] * x + m[4] * y + m[5] * z;
    p[2] = m[6] * x + m[7] * y + m[8] * z;
  }
}

bool CVynSurfFile_Implementation::IsOpen() const {
  if (!arrays_) return false;
  // A negative neighbour marks an edge with no triangle on its other side.
  return std::any_of(arrays_->neighbours.begin(), arrays_->neighbours.end(), [](int32_t n) { return n < 0; });
}

bool CVynSurfFile_Implementation::HasCollapsedTriangles() const {
  if (!arrays_) return false;
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &arrays_->triangles[3 * t];
    // Compares vertex numbers, not positions: corners 4, 7, 4 count as collapsed, three different
    // vertices on one line do not.
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return true;
  }
  return false;
}

}  // namespace AMech
