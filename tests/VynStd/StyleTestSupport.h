#pragma once
// Style folders made in code as members of a small model root, the way
// their owners (output files, charts, drawings) make them, with the
// standard global root installed for the switch and enumeration states.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynScript/VynValue.h"
#include "VynStd/StdPlaceholders.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/FnModel.h"

namespace styletest {

class StyleTest : public ::testing::Test {
 protected:
  /// A style of class T named name, a member of the model root.
  template <class T>
  T* Make(const char* name) {
    return NewMember<T>({model_.GetModelRoot(), name, AMemberAttributes::Optional, AMemberAttributes::Const});
  }

  /// Marks the member as set by the model (what a load's assignment gives).
  static void SetByModel(VynObject* member) { member->SetCodeInitialisationKind(3); }

  fntest::FnModel model_;
};

/// The member of folder at the dotted path, as a value (null otherwise).
inline VynValue* ValueAt(const VynFolder* folder, const char* path) { return AsVynValue(folder->FindObject(path)); }

/// "Name Type[shape] {elements}" of every member, one per line; a folder
/// member shows its class name.
std::string DescribeMembers(const VynFolder* folder);

/// The header of the message body throws, "" when none.
using loadtest::ThrownHeader;

}  // namespace styletest
