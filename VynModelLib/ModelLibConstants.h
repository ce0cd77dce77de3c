#pragma once
/// The model library's process-wide names and texts: the names under which
/// the C3D and BVH inputs create the objects of an imported file (each one
/// interned string, looked up once) and the notices of deprecated members.

#include <string>

#include "base/CollectedStr.h"

/// Names of the objects the C3D input creates.
struct AC3DKeywords {
  ACollectedStr points, markers, pos, residual, camMask, sign, posFiltered, posInterpol, weight, groups, id, locked,
      lockedValue, unlockedValue, description, data;
};

/// Names of the objects the BVH input creates.
struct ABVHKeywords {
  ACollectedStr offset, channels, motion, processedMotion, filteredMotion, motionFunction, temp, tmpData,
      tmpDataFiltered, seg, drw, linear, orientation, constraints, dof, driver;
};

/// Built on the first call; the same object afterwards.
const AC3DKeywords& GetC3DKeywords();
const ABVHKeywords& GetBVHKeywords();

/// The description of the study members kept only for old models.
const std::string& GetDeprecatedStudyMemberNotice();
/// The description of the BVH input's MarkerNames.
const std::string& GetDeprecatedMarkerNamesNotice();
/// The description of the BVH input's data-filter indices outside the
/// version-7.2 compatibility mode.
const std::string& GetDeprecatedFilterIndexNotice();
