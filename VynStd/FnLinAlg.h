#pragma once
/// The linear-algebra functions over LAPACK: "LAPACK_geev" (general
/// eigenproblem), "LAPACK_getrs" (general linear system), "LAPACK_sysv"
/// (symmetric linear system) and "LAPACK_syevd" (symmetric eigenproblem).
/// Each copies its row-major matrix argument into a column-major matrix,
/// calls the routine and returns the result as a Float array; a rejected
/// argument or a failed routine is an error of the call with a fixed text.

#include "VynScript/ClassTable.h"
#include "VynScript/MemberDocTables.h"
#include "VynStd/StdPlaceholders.h"

#define VYN_CLASS VYN_CLASS_FORWARD
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ROW
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ACCESSOR
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS

#define VYN_CLASS(Class, Parent, Kind, Library, Flags, Description)            \
  /** One linear-algebra function; its one signature is "Function". */         \
  class Class : public Parent {                                                \
    VYN_RUNTIME_CLASS(Class)                                                   \
    Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Class() override;                                                         \
  };
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS

/// The member documentation of these classes is kept with the model
/// library's tables: the model library installs each table before the
/// records are built, and a record registers the table installed then (the
/// empty one when none is).
#define VYN_CLASS(Class, Parent, Kind, Library, Flags, Description) \
  template <>                                                       \
  struct VynMemberDocs<Class> {                                     \
    static const MemberDocTable& Get();                             \
  };                                                                \
  void InstallMemberDocs(VynTypeTag<Class>, const MemberDocTable& table);
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS

/// The error texts of the linear-algebra functions.
namespace fnlinalg {
inline constexpr const char* kJobRightVectors =
    "Please use \"V\" or \"N\" to specify whether right eigen vectors should be computed or not.";
inline constexpr const char* kJobLeftVectors =
    "Please use \"V\" or \"N\" to specify whether left eigen vectors should be computed or not.";
inline constexpr const char* kJobValues =
    "Please use \"V\" or \"N\" to specify whether eigen values should be computed or not.";
inline constexpr const char* kJobVectors =
    "Please use \"V\" or \"N\" to specify whether eigen vectors should be computed or not.";
inline constexpr const char* kEigenNotSquare =
    "Input matrix should be square in order to solve an eigenproblem. Please check your input.";
inline constexpr const char* kEigenFailed =
    "Failed to find eigen values and vectors. Please check your input to avoid singularities.";
inline constexpr const char* kSystemNotSquare =
    "Input matrix needs to be square in order to solve a system of equations. Please check your input.";
inline constexpr const char* kSystemLength =
    "Input matrix needs to have the same dimensions as the length of the right hand side vector. Please check "
    "your input.";
inline constexpr const char* kNotRefactored = "Provided matrix could not be refactored.";
inline constexpr const char* kFactorSolveFailed =
    "Failed to solve system of equations, using factorization. Please check your input to avoid singularities.";
inline constexpr const char* kNotSymmetric = "Input matrix does not appear to be symmetric. Please check your input.";
inline constexpr const char* kSymSolveFailed =
    "Failed to solve system of equations. Please check your input to avoid singularities.";
}  // namespace fnlinalg
