#pragma once
/// The file path functions: "FilePathCompleteOf", "FilePathRelativeOf",
/// "FilePathReferenceOf" and "FilePathNameOf" (also registered as
/// "FileNameOf") give, for every element of a file value, one of the path
/// texts its file data keeps. They read the texts only: no file is looked up,
/// opened, created or extracted from a link.

#include "VynStd/StdPlaceholders.h"

class VynFunFilePathCompleteOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunFilePathCompleteOf)
  VynFunFilePathCompleteOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunFilePathRelativeOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunFilePathRelativeOf)
  VynFunFilePathRelativeOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunFilePathReferenceOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunFilePathReferenceOf)
  VynFunFilePathReferenceOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

/// "FilePathNameOf" and "FileNameOf" are two objects of this class.
class VynFunFilePathNameOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunFilePathNameOf)
  VynFunFilePathNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};
