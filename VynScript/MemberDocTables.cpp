#include "VynScript/MemberDocTables.h"

#include <iterator>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

/// The signature members of the set and concatenation functions, in the
/// order each number repeats them.
const char* const kNumberedSignatureNames[] = {"ObjectPtrFunction", "FloatFunction", "IntFunction",
                                               "StringFunction",    "FileFunction",  "EnumFunction"};

/// A generated table and the names its entries point into; never freed, as
/// the registry keeps views into it for the whole run.
struct GeneratedTable {
  std::list<std::string> names;  // a list, so that the texts never move
  std::vector<MemberDocEntry> entries;
  MemberDocTable table{0, nullptr};
};

}  // namespace

const MemberDocTable& NumberedSignatureDocs(int first, int last) {
  static std::map<std::pair<int, int>, GeneratedTable>* tables = new std::map<std::pair<int, int>, GeneratedTable>;
  auto [it, added] = tables->try_emplace({first, last});
  GeneratedTable& generated = it->second;
  if (added) {
    for (int n = first; n <= last; ++n) {
      for (const char* base : kNumberedSignatureNames) {
        const std::string& name = generated.names.emplace_back(base + std::to_string(n));
        generated.entries.push_back(MemberDocEntry{name.c_str(), name.size(), "", 0, MemberDocKind::ObjectMember});
      }
    }
    generated.table = MemberDocTable{static_cast<int32_t>(generated.entries.size()), generated.entries.data()};
  }
  return generated.table;
}

#define VYN_DOCS_FILE "VynScript/MemberDocsCore.def"
#include "VynScript/MemberDocTablesDefine.h"
