#pragma once
/// The hand-written mechanical-system messages of the model library (groups
/// OBJ.MCH and OBJ.MCH.DYN, OBJ.MCH.KIN); the others are shape rows of
/// ModelLibMessages.def.

#include <cstdint>

#include "VynScript/MessageShapes.h"

class t_ErrVal;
class VynObject;

/// A mechanical study that cannot handle objects of the model; lists up to
/// three objects with their classes.
class AErrorMechSystem_StudyIssueWithObjects : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_StudyIssueWithObjects(const VynObject* owner, const char* problem, const VynObject* first,
                                         const VynObject* second, const VynObject* third);
};

/// Reactions that are not independent, with the list of those the solver
/// leaves out when given; a warning (type 3) or an error (type 5).
class AErrorMechSystem_RedundantConstraintReactions : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_RedundantConstraintReactions(const VynObject* owner, const char* reactionList, bool asWarning);
};

/// More independent kinematic constraints than degrees of freedom; a given
/// empty text leaves out the text part.
class AErrorMechSystem_KinematicallyOverconstrained : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_KinematicallyOverconstrained(const VynObject* owner, const char* text, bool asWarning);
};

/// A kinematic analysis that failed in a time step, with the reason the
/// numerical core's error value carries.
class AErrorMechSystem_KinematicAnalysisFailed : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_KinematicAnalysisFailed(const VynObject* owner, int32_t timeStep, t_ErrVal error);
};

/// Kept for the catalogue only: no code raises it.
class AErrorMechSystem_FailedToSolveConstraints : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_FailedToSolveConstraints(const VynObject* owner, double finalError);
};

/// A kinematic specification with the wrong number of elements; about the
/// constraint, naming the offending value and its place.
class AErrorMechSystem_WrongNumberOfDriverCoord : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorMechSystem_WrongNumberOfDriverCoord(const VynObject* offendingValue, const VynObject* constraint,
                                            const char* explanation);
  /// The current specification shown with the given extents (ended by -2)
  /// instead of the offending value's.
  AErrorMechSystem_WrongNumberOfDriverCoord(const VynObject* offendingValue, const VynObject* constraint,
                                            const int32_t* extents, const char* explanation);
};

/// A segment that objects of a study depend on but the study leaves out.
class AWarningMechSystem_SegmentForgottenInStudy : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AWarningMechSystem_SegmentForgottenInStudy(const VynObject* owner, const VynObject* segment);
};
