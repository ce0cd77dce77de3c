/*
 * Supplies shared keyword sets and deprecation notices as function-local statics. Each is built on
 * the first call and returned by reference, so callers get the same object every time and no
 * string is collected while this file's globals are initialised.
 */
#include "VynModelLib/ModelLibConstants.h"

const AC3DKeywords& GetC3DKeywords() {
  // The strings are matched to the fields by position alone. All the initialisers have the same
  // type, so swapping two of them still compiles and silently exchanges two keywords. "Locked" and
  // "LOCKED" are separate entries that differ only in case.
  static const AC3DKeywords keywords{
      ACollectedStr::Get("Points"),      ACollectedStr::Get("Markers"),     ACollectedStr::Get("Pos"),
      ACollectedStr::Get("Residual"),    ACollectedStr::Get("CamMask"),     ACollectedStr::Get("Sign"),
      ACollectedStr::Get("PosFiltered"), ACollectedStr::Get("PosInterpol"), ACollectedStr::Get("Weight"),
      ACollectedStr::Get("Groups"),      ACollectedStr::Get("ID"),          ACollectedStr::Get("Locked"),
      ACollectedStr::Get("LOCKED"),      ACollectedStr::Get("UNLOCKED"),    ACollectedStr::Get("Description"),
      ACollectedStr::Get("Data")};
  return keywords;
}

const ABVHKeywords& GetBVHKeywords() {
  // Positional as well: a string inserted or dropped in the middle shifts every later one to a
  // neighbouring field.
  static const ABVHKeywords keywords{ACollectedStr::Get("OFFSET"),
                                     ACollectedStr::Get("CHANNELS"),
                                     ACollectedStr::Get("Motion"),
                                     ACollectedStr::Get("ProcessedMotion"),
                                     ACollectedStr::Get("FilteredMotion"),
                                     ACollectedStr::Get("MotionFunction"),
                                     ACollectedStr::Get("TEMP"),
                                     ACollectedStr::Get("TMPDATA"),
                                     ACollectedStr::Get("TMPDATAFILTERED"),
                                     ACollectedStr::Get("Seg"),
                                     ACollectedStr::Get("Drw"),
                                     ACollectedStr::Get("Linear"),
                                     ACollectedStr::Get("Orientation"),
                                     ACollectedStr::Get("Constraints"),
                                     ACollectedStr::Get("DOF"),
                                     ACollectedStr::Get("Driver")};
  return keywords;
}

const std::string& GetDeprecatedStudyMemberNotice() {
  // The compiler joins the two literals without adding anything, so the blank after "the" at the
  // end of the first is what separates it from "functionality".
  static const std::string notice =
      "This member is deprecated and has no effect in this version. It was used until version 4.x, where the "
      "functionality was moved and/or redesigned.";
  return notice;
}

const std::string& GetDeprecatedMarkerNamesNotice() {
  static const std::string notice =
      "Defining virtual markers by 'MarkerNames' is deprecated from Osmira version v.7.3. Please create virtual "
      "markers by class 'VynVirtualMarkerBVH' in the 'Markers' folder.";
  return notice;
}

const std::string& GetDeprecatedFilterIndexNotice() {
  static const std::string notice = "This functionality is deprecated from Osmira version 7.3.";
  return notice;
}
