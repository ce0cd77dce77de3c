/*
 * Builds the System folder tree: numeric limits, library settings, compatibility options,
 * environment texts and drawing switches. The constructors create the members with their start
 * values, and the Compatibility folder takes two of these from process environment variables.
 * Settings do not act when they are created: ConfigureSystemFolder later reads them back and
 * passes them to the numerical library and to OpenMP. The application's texts are filled in at the
 * start of the Const moment, matched to their members by position. A rejected solver version is
 * only remembered during construction and is reported by a separate call.
 */
#include "VynStd/SystemValues.h"

#include <omp.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynScriptApp.h"
#include "VynStd/GlobalRoot.h"
#include "math/NumericalLibrary.h"

VYN_IMPLEMENT_CLASS(VynSystemValuesFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesFloatFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesIntFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesLibFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesMKLFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesOpenMPFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesCompatibilityFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesEnvironmentFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesDrawingFolder)
VYN_IMPLEMENT_CLASS(VynSystemValuesDefaultVisibilityFolder)

namespace {

constexpr auto kOptional = AMemberAttributes::Optional;
constexpr auto kDenied = AMemberAttributes::Denied;
constexpr auto kConst = AMemberAttributes::Const;
constexpr auto kSysConst = AMemberAttributes::SysConst;

// The numerical library in use reports no automatic reproducibility branch;
// the application falls back to this code.
constexpr int32_t kDefaultCbwrBranch = 4;

/// A sub-folder of the System tree: Denied, Const.
template <class T>
T* NewSubFolder(VynFolder* owner, const char* name) {
  return NewMember<T>({owner, name, kDenied, kConst});
}

// The value is written after the member exists. Callers keep the returned pointer only where a
// method reads the setting back later; the other members are reached through their owner folder.
VynIntVar* NewInt(VynFolder* owner, const char* name, TInitialisation initialisation, int32_t value,
                  TEvaluationMoment moment = kConst) {
  auto* member = NewMember<VynIntVar>({owner, name, initialisation, moment});
  member->GetData()->SetInt(value, 0);
  return member;
}

VynFloatVar* NewFloat(VynFolder* owner, const char* name, TInitialisation initialisation, double value) {
  auto* member = NewMember<VynFloatVar>({owner, name, initialisation, kConst});
  member->GetData()->SetDouble(value, 0);
  return member;
}

/// A switch that starts Off. Inside a global root under construction the
/// switch takes that root's states, since no installed root has them yet.
VynSwitchVar* NewSwitch(VynFolder* owner, const char* name) {
  auto* member = NewMember<VynSwitchVar>({owner, name, kOptional, kConst});
  // The cast gives null when the root is of another class, and the switch then keeps the state
  // table it was created with. The same happens when the root has no Off state yet, so a global
  // root must create its switch states before it builds this tree.
  if (auto* root = dynamic_cast<VynStdGlobalRoot*>(member->GetRoot()); root != nullptr && root->GetOffState())
    member->SetStateTable(root->GetSwitchStateList());
  return member;
}

// The status of GetInt is not looked at; number starts at 0 so that the result is defined even if
// nothing is written to it.
int32_t IntOf(const VynIntVar* value) {
  int32_t number = 0;
  value->GetData()->GetInt(number, 0);
  return number;
}

// The member keeps its value and its place in the folder; only its appearance and the text that
// goes with it change.
void MarkDeprecated(VynObject* member, const char* text) {
  member->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, text);
}

// The value is stored beside the name because it cannot be derived from the row's position: in the
// table below, 12 follows 10.
struct AIntRow {
  const char* name;
  int32_t value;
};

// The numerical library's published reproducibility branch codes.
constexpr AIntRow kCbwrCodes[] = {
    {"CBWR_BRANCH_OFF", 1}, {"CBWR_AUTO", 2},  {"CBWR_COMPATIBLE", 3}, {"CBWR_SSE2", 4},
    {"CBWR_SSE3", 5},       {"CBWR_SSSE3", 6}, {"CBWR_SSE4_1", 7},     {"CBWR_SSE4_2", 8},
    {"CBWR_AVX", 9},        {"CBWR_AVX2", 10}, {"CBWR_AVX512", 12},
};

// The DefaultVisibility folder makes one switch for each name, in this order, so adding a name
// here is enough to add a switch.
constexpr const char* kDefaultVisibilitySwitches[] = {
    "AllOnOff",       "VynRefFrameOnOff", "VynSegOnOff",          "VynJointOnOff",      "VynParamSurfOnOff",
    "VynMuscleOnOff", "VynForceOnOff",    "VynForceSurfaceOnOff", "VynKinMeasureOnOff",
};

constexpr const char* kCompatibilityModeText =
    "This member is a global compatibility mode option providing some level of backwards compatibility useful "
    "when comparing with older version. Please use with care and only when strictly needed. This option is "
    "deprecated and may be removed in future versions.";
constexpr const char* kNewWrappingText =
    "This was used to switch between the 1st and 2nd version of the string-wrapping in VynKinSPLine (and thereby "
    "in VynMuscleShortestPath). The switch is no longer functional and version 1 of string-wrapping is no longer "
    "supported.";
constexpr const char* kExperimentalSolverText =
    "This option is deprecated and has no longer any function. The experimental solver is now default in class "
    "VynKinSPLine in which you can select specific solver versions. If needed, you can also set older solvers as "
    "default choice for all VynKinSPLine by the global setting System.Compatibility.ShortestPathSolverVersion.";
// The range and the default in this text are written again as numbers in
// ReadShortestPathSolverVersion, so a change to one needs a change to the other.
constexpr const char* kSolverVersionWarning =
    "ShortestPathSolverVersion outside the valid range from 2 to 4 has been selected. Default version 4 is "
    "selected";

}  // namespace

namespace {

// An optional sign and decimal digits, nothing else (no blanks), within the
// range of a 32-bit int.
bool ReadWholeInt32(const char* text, int32_t& value) {
  // On every false return value is left as it was. "+3" and "-12" are accepted; "3.0", " 3" and "3
  // " are refused.
  if (text == nullptr) return false;
  const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
  // This refuses the empty text and a sign with no digits after it.
  if (*digits == '\0') return false;
  // The loop is needed because strtoll skips leading blanks and stops quietly at the first
  // character it cannot use; on its own it would read "3abc" as 3.
  for (const char* c = digits; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failure here.
  errno = 0;
  const long long number = std::strtoll(text, nullptr, 10);
  // The two limits catch numbers that fit a long long but not an int, such as 3000000000.
  if (errno != 0 || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

// An unset variable gives 4 without a warning, while a text that is present but unusable gives 4
// with one. "3" returns 3; "7", "abc" and the empty text return 4 and set warning.
int32_t ReadShortestPathSolverVersion(const char* text, bool& warning) {
  warning = false;
  if (text == nullptr) return 4;
  int32_t number = 0;
  if (ReadWholeInt32(text, number) && number >= 2 && number <= 4) return number;
  warning = true;
  return 4;
}

// Unlike the solver version, an unusable text falls back to pi without any warning to the caller.
double ReadShortestPathMaxAngle(const char* text) {
  if (text == nullptr) return std::numbers::pi;
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  // The first test fails when no number was found, as with an empty text; the second refuses
  // anything left behind the number. "1.5" gives 1.5, while "1.5rad" gives pi.
  return end != text && *end == '\0' ? number : std::numbers::pi;
}

// Each sub-folder is built completely inside this constructor, so the environment variables of the
// Compatibility folder are read while the tree is being created.
VynSystemValuesFolder::VynSystemValuesFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  NewSubFolder<VynSystemValuesFloatFolder>(this, "Float");
  NewSubFolder<VynSystemValuesIntFolder>(this, "Int");
  NewSubFolder<VynSystemValuesLibFolder>(this, "Lib");
  NewSubFolder<VynSystemValuesCompatibilityFolder>(this, "Compatibility");
  NewSubFolder<VynSystemValuesEnvironmentFolder>(this, "Environment");
  NewSubFolder<VynSystemValuesStandardViewsFolder>(this, "StandardViews");
  NewSubFolder<VynSystemValuesDrawingFolder>(this, "Drawing");
}
VynSystemValuesFolder::~VynSystemValuesFolder() = default;

VynSystemValuesFloatFolder::VynSystemValuesFloatFolder(VynFolder* owner, ACollectedStr name,
                                                       AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  // For an IEEE double this is 15, the number of decimal digits that survive a conversion to
  // double and back.
  NewInt(this, "Digits", kDenied, std::numeric_limits<double>::digits10);
  NewFloat(this, "MaxVal", kDenied, std::numeric_limits<double>::max());
  // For a floating type min() is the smallest positive normal number, about 2.2e-308. The most
  // negative double is -MaxVal.
  NewFloat(this, "MinVal", kDenied, std::numeric_limits<double>::min());
  NewFloat(this, "Epsilon", kDenied, std::numeric_limits<double>::epsilon());
}
VynSystemValuesFloatFolder::~VynSystemValuesFloatFolder() = default;

VynSystemValuesIntFolder::VynSystemValuesIntFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                   bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  NewInt(this, "MaxVal", kDenied, std::numeric_limits<int32_t>::max());
  // For an integer type min() is the most negative number, -2147483648, so this MinVal means
  // something different from the one in the Float folder.
  NewInt(this, "MinVal", kDenied, std::numeric_limits<int32_t>::min());
}
VynSystemValuesIntFolder::~VynSystemValuesIntFolder() = default;

VynSystemValuesLibFolder::VynSystemValuesLibFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                   bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  NewSubFolder<VynSystemValuesMKLFolder>(this, "MKL");
  NewSubFolder<VynSystemValuesOpenMPFolder>(this, "OpenMP");
}
VynSystemValuesLibFolder::~VynSystemValuesLibFolder() = default;

// The three members kept as fields are created in the order in which the class declares the
// fields, before the body adds the rest. CBWR starts at 4, the same number as the CBWR_SSE2 row of
// the table.
VynSystemValuesMKLFolder::VynSystemValuesMKLFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                   bool)
    : VynSystemFolder(owner, name, std::move(attributes)),
      cbwr_(NewInt(this, "CBWR", kOptional, kDefaultCbwrBranch)),
      numThreads_(NewInt(this, "NumThreads", kOptional, 1)),
      dynamics_(NewInt(this, "DynamicsOnOff", kOptional, 0)) {
  NewInt(this, "PARDISO_OnOff", kOptional, 1);
  // The codes are created at SysConst, not at the Const moment that NewInt uses by default.
  for (const AIntRow& row : kCbwrCodes) NewInt(this, row.name, kDenied, row.value, kSysConst);
}
VynSystemValuesMKLFolder::~VynSystemValuesMKLFolder() = default;

// The values are read from the members at this point, so what they hold now counts, not their
// start values. A later change reaches the library only when this method runs again.
void VynSystemValuesMKLFolder::ConfigureSystemFolder() {
  AMath::SetLibraryReproducibilityBranch(IntOf(cbwr_));
  AMath::SetLibraryThreads(IntOf(numThreads_));
  // Any number other than 0 counts as on.
  AMath::SetLibraryDynamicThreads(IntOf(dynamics_) != 0);
  VynSystemFolder::ConfigureSystemFolder();
}

VynSystemValuesOpenMPFolder::VynSystemValuesOpenMPFolder(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)), dynamics_(NewInt(this, "DynamicsOnOff", kOptional, 0)) {}
VynSystemValuesOpenMPFolder::~VynSystemValuesOpenMPFolder() = default;

void VynSystemValuesOpenMPFolder::ConfigureSystemFolder() {
  // With 0 the OpenMP runtime may not choose a smaller number of threads by itself. The setting
  // belongs to the calling task, so it acts on parallel regions started from there and not on
  // those of unrelated threads.
  omp_set_dynamic(IntOf(dynamics_) != 0);
  VynSystemFolder::ConfigureSystemFolder();
}

VynSystemValuesCompatibilityFolder::VynSystemValuesCompatibilityFolder(VynFolder* owner, ACollectedStr name,
                                                                       AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  MarkDeprecated(NewInt(this, "CompatibilityMode_Osmira5_3", kOptional, 0), kCompatibilityModeText);
  MarkDeprecated(NewInt(this, "NewWrappingInSPLineOnOff", kOptional, 1), kNewWrappingText);
  bool warning = false;
  // getenv returns null for an unset variable, which the reader functions accept. The result is
  // only the start value of an Optional member.
  const int32_t version = ReadShortestPathSolverVersion(std::getenv("ShortestPathSolverVersion"), warning);
  // The result is kept in a field because the constructor reports nothing; without a later call to
  // ReportEnvironmentWarnings the rejected text goes unnoticed.
  solverVersionRejected_ = warning;
  NewInt(this, "ShortestPathSolverVersion", kOptional, version);
  NewFloat(this, "ShortestPathMaxAngle", kOptional, ReadShortestPathMaxAngle(std::getenv("ShortestPathMaxAngle")));
  MarkDeprecated(NewSwitch(this, "Osmira73_ExperimentalShortestPathSolver"), kExperimentalSolverText);
}
VynSystemValuesCompatibilityFolder::~VynSystemValuesCompatibilityFolder() = default;

void VynSystemValuesCompatibilityFolder::ReportEnvironmentWarnings() {
  if (!solverVersionRejected_) return;
  // The flag is cleared before the report, so the warning is given at most once, even if Report
  // leaves by an exception.
  solverVersionRejected_ = false;
  VynErrorInObject_IncompleteCppCodedError(this, kSolverVersionWarning, 3).Report();
}

VynSystemValuesEnvironmentFolder::VynSystemValuesEnvironmentFolder(VynFolder* owner, ACollectedStr name,
                                                                   AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  // The order of these names is fixed by TakeApplicationTexts, which fills the members by index.
  // Until that has run, no text is put into them here.
  for (const char* member :
       {"MachineHostName", "MachineUserName", "OsmiraPathPythonHome", "OsmiraPathPluginPythonHome"})
    NewMember<VynStringVar>({this, member, kDenied, kConst});
}
VynSystemValuesEnvironmentFolder::~VynSystemValuesEnvironmentFolder() = default;

void VynSystemValuesEnvironmentFolder::TakeApplicationTexts() {
  const VynScriptApp* app = GetVynScriptApp();
  // Without an application object the members keep what they hold.
  if (app == nullptr) return;
  const std::string* texts[] = {&app->GetHostName(), &app->GetUserName(), &app->GetPythonHome(),
                                &app->GetPluginPythonHome()};
  // Text i goes to member i: host name, user name, Python home, plugin Python home. A member
  // placed ahead of these four would shift every text by one. The second bound stops the loop if
  // the folder holds fewer members than there are texts.
  for (size_t i = 0; i < std::size(texts) && i < GetMemberCount(); ++i) {
    if (VynValue* value = AsVynValue(GetMembers()[i])) value->GetData()->SetString(texts[i]->c_str(), 0);
  }
}

bool VynSystemValuesEnvironmentFolder::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // The texts are set before the base class handles the moment, so its work already finds them in
  // place. They are read again from the application each time the Const moment starts.
  if (moment == kConst) TakeApplicationTexts();
  return VynSystemFolder::OnEvaluationMomentStart(moment);
}

VynSystemValuesDrawingFolder::VynSystemValuesDrawingFolder(VynFolder* owner, ACollectedStr name,
                                                           AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  NewSubFolder<VynSystemValuesDefaultVisibilityFolder>(this, "DefaultVisibility");
}
VynSystemValuesDrawingFolder::~VynSystemValuesDrawingFolder() = default;

VynSystemValuesDefaultVisibilityFolder::VynSystemValuesDefaultVisibilityFolder(VynFolder* owner, ACollectedStr name,
                                                                               AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {
  // No field keeps these switches, so other code has to reach them through the members of the
  // folder.
  for (const char* member : kDefaultVisibilitySwitches) NewSwitch(this, member);
}
VynSystemValuesDefaultVisibilityFolder::~VynSystemValuesDefaultVisibilityFolder() = default;
