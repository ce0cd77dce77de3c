// The linear-algebra functions: small systems and eigenproblems with known
// answers, the argument checks in their order, and the exact texts.

#include <gtest/gtest.h>

#include <string>

#include "tests/VynStd/FnModel.h"

namespace {

using Case = fntest::ResultCase;
using fntest::ResultOf;

// Solves small linear systems and eigenproblems through script calls and compares the complete
// printed result. Calls that succeed form a parameterised table checked row by row. Refused calls
// are looped over in one plain test that compares the full error text, including code, position
// and final newline, so a change of wording shows up there.
class FnLinAlg : public fntest::ResultTable {};

TEST_P(FnLinAlg, GivesTheExpectedData) { CheckRow(); }

// The second system has a zero leading pivot and is solvable only with a row exchange. An
// off-diagonal difference of 1e-8 still counts as symmetric, while the refused table rejects 1e-5.
// For LAPACK_syevd the first flag asks for eigenvectors and the second for eigenvalues.
// Eigenvalues fill two rows, real parts above imaginary parts: the rotation {{0, -1}, {1, 0}} has
// the values i and -i, hence {{0, 0}, {1, -1}}. With all flags "N" the result has no rows.
const Case kCases[] = {
    {"VynFloat r = LAPACK_getrs({{2.0, 0.0}, {0.0, 4.0}}, {2.0, 4.0});", "VynFloat[2] {1.0, 1.0}"},
    {"VynFloat r = LAPACK_getrs({{0.0, 1.0}, {1.0, 0.0}}, {2.0, 3.0});", "VynFloat[2] {3.0, 2.0}"},
    {"VynFloat r = LAPACK_sysv({{2.0, 1.0}, {1.0, 2.0}}, {3.0, 3.0});", "VynFloat[2] {1.0, 1.0}"},
    {"VynFloat r = LAPACK_sysv({{2.0, 1.00000001}, {1.0, 2.0}}, {3.0, 3.0});", "VynFloat[2] {1.0, 1.0}"},
    {"VynFloat r = LAPACK_syevd({{2.0, 0.0}, {0.0, 1.0}}, \"N\", \"V\");", "VynFloat[2][2] {{1.0, 2.0}, {0.0, 0.0}}"},
    {"VynFloat r = LAPACK_syevd({{2.0, 0.0}, {0.0, 1.0}}, \"V\", \"N\");", "VynFloat[2][2] {{0.0, 1.0}, {1.0, 0.0}}"},
    {"VynFloat r = LAPACK_geev({{1.0, 2.0}, {3.0, 4.0}}, \"N\", \"N\", \"N\");", "VynFloat[0][2] "},
    {"VynFloat r = LAPACK_geev({{2.0, 0.0}, {0.0, 3.0}}, \"N\", \"N\", \"V\");",
     "VynFloat[2][2] {{2.0, 3.0}, {0.0, 0.0}}"},
    {"VynFloat r = LAPACK_geev({{0.0, -1.0}, {1.0, 0.0}}, \"N\", \"N\", \"V\");",
     "VynFloat[2][2] {{0.0, 0.0}, {1.0, -1.0}}"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FnLinAlg, ::testing::ValuesIn(kCases));

TEST(FnLinAlgData, RefusedArgumentsPrintTheirMessage) {
  // Several rows break more than one rule and so fix the order of the checks: a 1 by 3 matrix with
  // flag "v" reports the flag, and the squareness error appears once the flags are valid. Flags
  // must match exactly, so "v", "n" and "Vx" are refused. By the expected texts, the first
  // LAPACK_geev flag concerns right eigenvectors and the second left ones. {{1, 2}, {2, 4}} is
  // singular, as 1 * 4 - 2 * 2 = 0. The last row passes a vector for the matrix and fails on the
  // argument types, hence its different error code.
  const Case refused[] = {
      {"VynFloat r = LAPACK_getrs({{1.0, 2.0}, {2.0, 4.0}}, {1.0, 1.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_getrs' :  Provided matrix could not "
       "be refactored.\n"},
      {"VynFloat r = LAPACK_getrs({{1.0, 2.0, 3.0}, {2.0, 4.0, 5.0}}, {1.0, 1.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_getrs' :  Input matrix needs to be "
       "square in order to solve a system of equations. Please check your input.\n"},
      {"VynFloat r = LAPACK_getrs({{1.0, 0.0}, {0.0, 1.0}}, {1.0, 1.0, 1.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_getrs' :  Input matrix needs to have "
       "the same dimensions as the length of the right hand side vector. Please check your input.\n"},
      {"VynFloat r = LAPACK_sysv({{2.0, 1.00001}, {1.0, 2.0}}, {3.0, 3.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_sysv' :  Input matrix does not appear "
       "to be symmetric. Please check your input.\n"},
      {"VynFloat r = LAPACK_sysv({{0.0, 0.0}, {0.0, 0.0}}, {3.0, 3.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_sysv' :  Failed to solve system of "
       "equations. Please check your input to avoid singularities.\n"},
      {"VynFloat r = LAPACK_sysv({{1.0, 0.0, 0.0}}, {3.0});",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_sysv' :  Input matrix needs to be "
       "square in order to solve a system of equations. Please check your input.\n"},
      {"VynFloat r = LAPACK_syevd({{2.0, 1.0}, {0.0, 2.0}}, \"V\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_syevd' :  Input matrix does not "
       "appear to be symmetric. Please check your input.\n"},
      {"VynFloat r = LAPACK_syevd({{2.0, 1.0, 0.0}}, \"v\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_syevd' :  Please use \"V\" or \"N\" "
       "to specify whether eigen vectors should be computed or not.\n"},
      {"VynFloat r = LAPACK_syevd({{2.0, 1.0, 0.0}}, \"V\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_syevd' :  Input matrix should be "
       "square in order to solve an eigenproblem. Please check your input.\n"},
      {"VynFloat r = LAPACK_syevd({{2.0, 0.0}, {0.0, 2.0}}, \"V\", \"n\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_syevd' :  Please use \"V\" or \"N\" "
       "to specify whether eigen values should be computed or not.\n"},
      {"VynFloat r = LAPACK_geev({{2.0, 1.0, 0.0}}, \"V\", \"v\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_geev' :  Please use \"V\" or \"N\" to "
       "specify whether left eigen vectors should be computed or not.\n"},
      {"VynFloat r = LAPACK_geev({{2.0, 1.0, 0.0}}, \"v\", \"V\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_geev' :  Please use \"V\" or \"N\" to "
       "specify whether right eigen vectors should be computed or not.\n"},
      {"VynFloat r = LAPACK_geev({{2.0, 1.0}, {0.0, 2.0}}, \"V\", \"V\", \"Vx\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_geev' :  Please use \"V\" or \"N\" to "
       "specify whether eigen values should be computed or not.\n"},
      {"VynFloat r = LAPACK_geev({{2.0, 1.0, 0.0}}, \"V\", \"V\", \"V\");",
       "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'LAPACK_geev' :  Input matrix should be "
       "square in order to solve an eigenproblem. Please check your input.\n"},
      {"VynFloat r = LAPACK_getrs({1.0, 2.0}, {1.0, 1.0});",
       "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'LAPACK_getrs'  :  Illegal function argument list "
       "'LAPACK_getrs'('VynFloat[2]','VynFloat[2]').\n"
       "Supported function use : \n"
       "        LAPACK_getrs ( VynMatrix Amat, VynFloat[Undefined] b )\n"
       "\n"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports all rows that differ; the declarations
  // are printed to tell them apart.
  for (const Case& c : refused) EXPECT_EQ(ResultOf(c.declarations), c.expected) << c.declarations;
}

}  // namespace
