#pragma once
/// The element-wise passes of one iteration of the dense predictor-corrector
/// solver (MPC.h), each fusing the loops that read the same vectors. Every
/// element gets the operations of the plain sequence of loops in their
/// order, so the results agree with that sequence to the bit; only the
/// number of passes over memory shrinks. The sums over the variables of
/// the KKT solves and residuals are lane sums: the whole blocks of four
/// elements added lane by lane, the four lanes then added as (0 + 1) +
/// (2 + 3), the elements after the last block one by one. A sum in index
/// order is one chain of dependent additions, which takes longer than the
/// rest of its pass; the plain route forms the same sums with MpcSum and
/// its kin. The gap after a step is GapAfterStep's, the factor's sums run
/// in index order.

namespace AMath::Opt::detail {

/// d := sqrt(z ./ s), dinv := 1 ./ d and uz := rz - s (the predictor's
/// right-hand side); false when some z_i / s_i is negative (d and dinv are
/// then undefined).
bool MpcScaling(const double* z, const double* s, const double* rz, int m, double* d, double* dinv, double* uz);

/// dz := d o v and ds := -(v o dinv + s) from the scaled step v of a KKT
/// solve; returns the largest step in (0, start] keeping s + step ds >= 0
/// and then z + step dz >= 0 (the rule of MaxStep, s first). `blocks` is
/// scratch of m / 4 entries.
double MpcDirections(const double* d, const double* dinv, const double* v, const double* s, const double* z, int m,
                     double start, double* dz, double* ds, int* blocks);

/// The Mehrotra terms after a predictor step alpha: returns
/// gap_a = sum (z + alpha dz)(s + alpha ds) as GapAfterStep sums it, and writes
/// zinv := 1 ./ z and, unless null, dsdz := ds o dz o zinv.
double MpcCentringTerms(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha,
                        double* zinv, double* dsdz);

/// The corrector's right-hand side in the rows of z:
/// without dsdz (merit line search) v := (keep rz - s) + sigmaMu zinv,
/// else v := ((rz - s) + sigmaMu zinv) - dsdz.
void MpcCorrectorRhs(const double* rz, const double* s, const double* zinv, const double* dsdz, int m, double keep,
                     double sigmaMu, double* v);

/// cz := d o v and cs := sigmaMu zinv - (v o dinv + s), minus dsdz unless
/// null; returns the step of MpcDirections' rule for (s, cs) then (z, cz)
/// from 1.
double MpcCorrectorDirections(const double* d, const double* dinv, const double* v, const double* s, const double* z,
                              const double* zinv, const double* dsdz, int m, double sigmaMu, double* cz, double* cs,
                              int* blocks);

}  // namespace AMath::Opt::detail

namespace AMath::Opt::detail {

/// True when every |x_i| <= limit (false for a NaN).
bool MpcAllWithin(const double* x, int n, double limit);

/// The rows of a problem's bound lists for the fused passes: a list fuses
/// when it bounds the variables 0, 1, ..., n - 1 in order (or is empty), so
/// that its j-th row meets variable j. Rows from `ubRow` hold the upper
/// bounds (x_j - ub_j <= 0), rows from `lbRow` the lower ones
/// (lb_j - x_j <= 0); -1 where the list is empty.
struct MpcBoundRows {
  int ubRow = -1;
  int lbRow = -1;
  const double* ub = nullptr;
  const double* lb = nullptr;
};

/// The min/max problem's data for the fused passes: n variables and the
/// bound t = x[n], rows k_i x_i - t, -k_i x_i - t, then the bound rows.
struct MpcMinMaxRows {
  int n = 0;
  const double* k = nullptr;
  const double* q = nullptr;
  const double* c = nullptr;
  MpcBoundRows bounds;
};

/// rx_i := q_i x_i + c_i + k_i (z_i - z_{n+i}) + z of its upper-bound row
/// - z of its lower-bound row + aty_i for i < n (in that order); returns
/// sum_i (z_i + z_{n+i}), and the objective t + sum_i (c_i x_i + 0.5 q_i
/// x_i^2) in `objective` (each a lane sum, t added last).
double MpcMinMaxDualResidual(const MpcMinMaxRows& r, const double* x, const double* z, const double* aty, double* rx,
                             double* objective);
/// Lane sums of a_i, of a_i + b_i, of a_i b_i and of c_i x_i + 0.5 q_i x_i^2
/// (i < n).
double MpcSum(const double* a, int n);
double MpcPairSum(const double* a, const double* b, int n);
double MpcProductSum(const double* a, const double* b, int n);
double MpcQuadraticSum(const double* c, const double* q, const double* x, int n);
/// rz := G x - h + s.
void MpcMinMaxPrimalResidual(const MpcMinMaxRows& r, const double* x, const double* s, double* rz);
/// The arrowhead of H + G^T D G from d (D = d^2): with delta its diagonal
/// and eta its coupling, root := sqrt(delta), rootInverse := 1 / root,
/// l := eta rootInverse, w := l rootInverse, inverse := 1 / delta and schur := the corner
/// sum_i (d_i^2 + d_{n+i}^2) - sum_i eta_i^2 / delta_i (each sum in index
/// order); false when some delta_i is not positive.
bool MpcMinMaxArrowhead(const MpcMinMaxRows& r, const double* d, double* root, double* rootInverse, double* l,
                        double* w, double* inverse, double& schur);
/// First half of the KKT solve: v := d o v, u += G^T (d o v) for the
/// variables, w := u o rootInverse and lw := l o w; returns the lane sum of the
/// t column's terms (z_i + z_{n+i} of d o d o v).
double MpcMinMaxScatter(const MpcMinMaxRows& r, const double* d, const double* rootInverse, const double* l, double* v,
                        double* u, double* w, double* lw);
/// u_i := (u_i - l_i t) rootInverse_i for i < n.
void MpcArrowheadBack(int n, const double* rootInverse, const double* l, double t, double* u);
/// u_i := (u_i + aty_i) * minusOne * rootInverse_i for i < n, and returns
/// start - the lane sum of l_i u_i.
double MpcArrowheadGather(int n, const double* rootInverse, const double* l, const double* aty, double minusOne,
                          double start, double* u);
/// Second half: u_i := (u_i - l_i t) rootInverse_i, then v += d o (G u).
void MpcMinMaxBack(const MpcMinMaxRows& r, const double* d, const double* rootInverse, const double* l, double t,
                   double* u, double* v);

/// The power problem's data: sum_i |a_i x_i - o_i|^power.
struct MpcPowerRows {
  int n = 0;
  double power = 0.0;
  const double* a = nullptr;
  const double* o = nullptr;
  MpcBoundRows bounds;
};

/// rx_i := sign(a_i x_i - o_i) power a_i |a_i x_i - o_i|^(power - 1) + z of
/// its upper-bound row - z of its lower-bound row + aty_i. With a whole
/// power from 1 to 8 and `objective` given, also the objective (as
/// MpcPowerObjective forms it) into it, and true.
bool MpcPowerDualResidual(const MpcPowerRows& r, const double* x, const double* z, const double* aty, double* rx,
                          double* objective);
/// The bound rows of rz := G x - h + s.
void MpcPowerPrimalResidual(const MpcPowerRows& r, const double* x, const double* s, double* rz);
/// sum_i |a_i x_i - o_i|^power in index order.
double MpcPowerObjective(const MpcPowerRows& r, const double* x);
/// h := the diagonal of H + G^T D G, root := sqrt(h), inverse := 1 / h;
/// false when some h_i is 0.
bool MpcPowerDiagonal(const MpcPowerRows& r, const double* x, const double* d, double* h, double* root,
                      double* inverse);
/// First half of the KKT solve: v := d o v, u += G^T (d o v), w := u ./ h.
void MpcPowerScatter(const MpcPowerRows& r, const double* d, const double* h, double* v, double* u, double* w);
/// Second half: u := -(u + aty) ./ h, then v += d o (G u).
void MpcPowerBack(const MpcPowerRows& r, const double* d, const double* h, const double* aty, double* u, double* v);

}  // namespace AMath::Opt::detail
