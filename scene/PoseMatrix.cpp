// Scale, turn and move matrices the way OpenSceneGraph multiplies them out.
#include "scene/PoseMatrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace asg::detail {

namespace {

// The rotation terms of osg::Matrixd::setRotate, r[i][j] the entry of row i
// and column j, zero for a quaternion of vanishing length.
void TurnTerms(const std::array<double, 4>& q, double r[3][3]) {
  const double w = q[0];
  const double x = q[1];
  const double y = q[2];
  const double z = q[3];
  const double length2 = x * x + y * y + z * z + w * w;
  if (std::abs(length2) <= std::numeric_limits<double>::min()) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = 0.0;
    return;
  }
  const double twice = length2 != 1.0 ? 2.0 / length2 : 2.0;
  const double x2 = twice * x;
  const double y2 = twice * y;
  const double z2 = twice * z;
  const double xx = x * x2;
  const double xy = x * y2;
  const double xz = x * z2;
  const double yy = y * y2;
  const double yz = y * z2;
  const double zz = z * z2;
  const double wx = w * x2;
  const double wy = w * y2;
  const double wz = w * z2;
  r[0][0] = 1.0 - (yy + zz);
  r[1][0] = xy - wz;
  r[2][0] = xz + wy;
  r[0][1] = xy + wz;
  r[1][1] = 1.0 - (xx + zz);
  r[2][1] = yz - wx;
  r[0][2] = xz - wy;
  r[1][2] = yz + wx;
  r[2][2] = 1.0 - (xx + yy);
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The pieces of an arrow and the axes of a frame share one turn, and a
// node's ball (never turned) alternates with its link: the terms of the
// last two turns are kept for the next solids. Compared bit for bit, so a
// turn that differs only in the sign of a zero is worked out again.
struct ATurnMemo {
  struct AEntry {
    uint64_t w = 0, x = 0, y = 0, z = 0;
    double r[3][3] = {};
    bool made = false;
  };
  AEntry entries[2];
  // The entry the next new turn goes to: the one used less recently.
  int older = 0;
};

const double (&MemoTurnTerms(const std::array<double, 4>& q))[3][3] {
  thread_local ATurnMemo memo;
  const uint64_t w = Bits(q[0]);
  const uint64_t x = Bits(q[1]);
  const uint64_t y = Bits(q[2]);
  const uint64_t z = Bits(q[3]);
  for (int k = 0; k < 2; ++k) {
    ATurnMemo::AEntry& e = memo.entries[k];
    if (e.made && ((w ^ e.w) | (x ^ e.x) | (y ^ e.y) | (z ^ e.z)) == 0) {
      memo.older = 1 - k;
      return e.r;
    }
  }
  ATurnMemo::AEntry& e = memo.entries[memo.older];
  TurnTerms(q, e.r);
  e.w = w;
  e.x = x;
  e.y = y;
  e.z = z;
  e.made = true;
  memo.older = 1 - memo.older;
  return e.r;
}

// postMultTranslate as osg writes it.
void Move(const std::array<double, 3>& p, double m[16]) {
  for (int j = 0; j < 3; ++j) {
    if (p[j] == 0) continue;
    for (int i = 0; i < 4; ++i) m[4 * i + j] += p[j] * m[4 * i + 3];
  }
}

}  // namespace

void TurnMoveMatrix(const std::array<double, 4>& q, const std::array<double, 3>& p, double m[16]) {
  // makeRotate: the identity, then the turn's terms. Those of the identity
  // turn, bit for bit (its zeros all positive), are the identity's own:
  // force arrows are never turned, only moved.
  static constexpr std::array<double, 4> kIdentity{1.0, 0.0, 0.0, 0.0};
  if (std::memcmp(q.data(), kIdentity.data(), sizeof kIdentity) == 0) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
    Move(p, m);
    return;
  }
  double r[3][3];
  TurnTerms(q, r);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[4 * i + j] = i < 3 && j < 3 ? r[i][j] : (i == j ? 1.0 : 0.0);
  Move(p, m);
}

namespace {

// postMultRotate skips the product for the identity turn.
bool SkipsTurn(const std::array<double, 4>& q) { return q[1] == 0.0 && q[2] == 0.0 && q[3] == 0.0 && q[0] == 1.0; }

// The product of a finite pose; r null for a turn the product skips. Entry
// for entry what makeScale, the turn's product and postMultTranslate leave:
// the translation adds p[j] times the zeros of the last column to the rows
// above, which changes only a negative zero, and such a zero is left only
// on the diagonal of a skipped turn; the last row gets 0 + p[j], whose sum
// turns a negative zero into a positive one.
void ScaleTurnMove(const std::array<double, 3>& s, const double (*r)[3], const std::array<double, 3>& p, double m[16]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      m[4 * i + j] = r ? s[i] * r[i][j] + 0.0 : (i == j ? (p[i] != 0.0 ? s[i] + p[i] * 0.0 : s[i]) : 0.0);
    m[4 * i + 3] = 0.0;
    m[12 + i] = p[i] + 0.0;
  }
  m[15] = 1.0;
}

}  // namespace

bool ScaleTurnMoveMatrix(const std::array<double, 3>& s, const std::array<double, 4>& q, const std::array<double, 3>& p,
                         double m[16]) {
  if (!FinitePose(s, q, p)) return false;
  ScaleTurnMove(s, SkipsTurn(q) ? nullptr : MemoTurnTerms(q), p, m);
  return true;
}

}  // namespace asg::detail
