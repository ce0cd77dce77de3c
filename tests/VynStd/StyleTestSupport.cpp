/*
 * Renders a folder's members as text, in the order GetMembers gives them, so a test can compare a
 * whole folder with one string; each line ends in a newline.
 */
#include "tests/VynStd/StyleTestSupport.h"

#include <sstream>

#include "VynScript/Parser/AData.h"
#include "VynScript/RuntimeClass.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"

namespace styletest {

std::string DescribeMembers(const VynFolder* folder) {
  std::string out;
  for (const VynObject* member : folder->GetMembers()) {
    out += member->GetName().CStr();
    out += ' ';
    if (const VynValue* value = AsVynValue(member))
      out += fntest::Describe(*value->GetData());
    else
      out += member->GetRuntimeClass()->ClassName;
    out += '\n';
  }
  return out;
}

}  // namespace styletest
