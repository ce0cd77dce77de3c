#pragma once
/// Member documentation: each script class hands one constant table of short
/// texts to the registry when its record is built; a text is found by name
/// and kind along the class chain, root first, so a class inherits the texts
/// of its ancestors.

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

struct VynRuntimeClass;

/// What an entry's name names.
enum class MemberDocKind : int32_t {
  ObjectMember = 0,    ///< a member, or a dotted path to a member inside one of its members
  ExpectedMember = 1,  ///< the class of members the class accepts
  ClassOperation = 2,  ///< a class operation, spelled as the class lists it
  EnumState = 3,       ///< a state of an enumeration class
};

/// One entry of a class's constant table; the texts are not copied.
struct MemberDocEntry {
  const char* name;
  uint64_t nameLength;
  const char* text;
  uint64_t textLength;
  MemberDocKind kind;
};

/// A class's constant table: count entries.
struct MemberDocTable {
  int32_t count;
  const MemberDocEntry* entries;
};

/// An entry from two string literals, their lengths taken from the literals.
#define VYN_MEMBER_DOC(name, text, kind) \
  MemberDocEntry { name, sizeof(name) - 1, text, sizeof(text) - 1, MemberDocKind::kind }

/// The table of a class that documents nothing.
const MemberDocTable& EmptyMemberDocTable();

/// An entry as the registry filed it.
struct MemberDocView {
  std::string_view name;
  std::string_view text;
  MemberDocKind kind;
};

/// The process-wide registry: per record, the entries by name (byte order,
/// one entry per name whatever its kind). No lock: filled at start-up.
class MemberDocumentationRegistry {
 public:
  /// An empty registry of one's own; the program's is Instance().
  MemberDocumentationRegistry() = default;
  static MemberDocumentationRegistry& Instance();

  /// Files the table under the record. A record registered before keeps its
  /// first table and the refusal is logged to "SYSTEM" at ERROR.
  void Register(const VynRuntimeClass* record, const MemberDocTable& table);
  /// The text of name and kind from the class nearest the root that has an
  /// entry of that name and kind; the empty text when none has.
  std::string_view Lookup(const VynRuntimeClass* record, std::string_view name, MemberDocKind kind) const;
  /// The entries filed under the record itself (not its ancestors'), by
  /// name; none for a record that registered nothing.
  std::vector<MemberDocView> Entries(const VynRuntimeClass* record) const;

 private:
  struct Entry {
    std::string_view text;
    MemberDocKind kind;
  };
  std::unordered_map<const VynRuntimeClass*, std::map<std::string_view, Entry>> classes_;
};

/// MemberDocumentationRegistry::Instance().Register.
void RegisterMemberDocumentation(const VynRuntimeClass* record, const MemberDocTable& table);
/// MemberDocumentationRegistry::Instance().Lookup.
std::string_view LookupMemberDocumentation(const VynRuntimeClass* record, std::string_view name, MemberDocKind kind);
