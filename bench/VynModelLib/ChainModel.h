#pragma once
// The chain the mechanical benchmarks solve: segments in a row on spherical
// joints, each rotation driven in three (even k) or two (odd k) components,
// with a force on every fourth joint.

#include <sstream>
#include <string>

namespace osmira::bench {

/// "Main = { VynFolder Model = { ... };" of a chain of `segments`
/// segments; the caller adds the study and closes Main.
inline std::string ChainModelFolder(int segments) {
  std::ostringstream m;
  m << "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = {};\n";
  for (int k = 0; k < segments; ++k) {
    const std::string s = "Main.Model.S" + std::to_string(k);
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.02}; sCoM = {0.15, 0.0, 0.0}; r0 = {" << 0.3 * k
      << ", 0.0, 0.0}; VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; };\n";
    const std::string attach = k == 0 ? "Main.Model.Ground" : "Main.Model.S" + std::to_string(k - 1) + ".Tip";
    m << "  VynKinLinear P" << k << " = { VynRefFrame &F0 = " << attach << "; VynRefFrame &F1 = " << s
      << "; Ref = 0; };\n";
    m << "  VynKinRotational R" << k << " = { VynRefFrame &F = " << s << "; Type = RotVector; };\n";
    m << "  VynKinEq J" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; };\n";
    if (k % 2 == 0) {
      m << "  VynKinEqSimpleDriver D" << k << " = { VynKinRotational &R = Main.Model.R" << k
        << "; DriverPos = {0.0, 0.0, 0.0}; DriverVel = {0.1, 0.2, 0.3}; };\n";
    } else {
      m << "  VynKinEqSimpleDriver D" << k << " = { VynKinRotational &R = Main.Model.R" << k
        << "; MeasureOrganizer = {0, 2}; DriverPos = {0.0, 0.0}; DriverVel = {0.2, 0.1}; };\n";
      m << "  VynKinEq H" << k << " = { VynKinRotational &R = Main.Model.R" << k << "; MeasureOrganizer = {1}; };\n";
    }
    if (k % 4 == 0)
      m << "  VynForce F" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; F = {0.0, 1.0, 2.0}; };\n";
  }
  m << " };\n";
  return m.str();
}

}  // namespace osmira::bench
