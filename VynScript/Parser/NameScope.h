#pragma once
/// The parse tree of a model: one name scope per place where the grammar binds
/// a name, and one declaration record shared by every scope that stands for
/// the same object at the same place of the model tree. Scopes and records
/// live in an AScopeStore, which the model parser owns for the life of the
/// model.
///
/// The object model sees a record through its declaration-scope interface
/// (::ANameScope of VynScript/NameScope.h) and a scope as one element of it
/// (::ANameScopeElement); the front end's own classes live in VynParse so that
/// the two views keep their names.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "VynScript/NameScope.h"
#include "VynScript/Parser/ExpressionScope.h"
#include "VynScript/Parser/InlineVector.h"
#include "base/CollectedStr.h"
#include "base/OutputMode.h"

class AExpression3Gen;
class AToken;
class VynFolder;
class VynObject;
class VynRefObject;
struct VynRuntimeClass;

namespace AUsrIO {
class AStdUsrMsg;
}

namespace VynParse {

namespace detail {
/// Reports an error message of type 5, which throws it.
[[noreturn]] void Throw(const AUsrIO::AStdUsrMsg& message);
}  // namespace detail

class ADeclarationRecord;
class ANameScope;

/// Kinds of mention; combinations are compared as numbers.
enum ScopeFlag : uint32_t {
  ScopeBlock = 0x1,
  ScopeExpression = 0x2,
  ScopePathPart = 0x10,
  ScopeNamed = 0x20,
  ScopeAssigned = 0x100,
  ScopeReferenced = 0x200,
  ScopeIdentifier = 0x1000,
  ScopeDeclaration = 0x2000,
  ScopeGlobal = 0x4000,
  ScopeReferenceDeclaration = 0x8000,
  ScopeMainRoot = 0x10000,
};

/// Flags of the root scope of Main, a folder, value and reference declaration.
inline constexpr uint32_t kRootScopeFlags = 0x14121;
inline constexpr uint32_t kFolderDeclarationFlags = 0x121;
inline constexpr uint32_t kValueDeclarationFlags = 0x122;
inline constexpr uint32_t kReferenceDeclarationFlags = 0x8121;

/// Owner of the scopes and records of one parse, and the model-side services
/// that binding needs: the model root and the global objects.
class AScopeStore {
 public:
  AScopeStore();
  ~AScopeStore();
  AScopeStore(const AScopeStore&) = delete;
  AScopeStore& operator=(const AScopeStore&) = delete;

  /// A new scope of class T, owned by the store.
  template <class T>
  T* Make() {
    static_assert(alignof(T) <= alignof(void*) && sizeof(T) + sizeof(ABlockHeader) <= kBlockBytes);
    const size_t bytes = RoomBytes(sizeof(T));
    void* room = Allocate(bytes);
    T* scope;
    try {
      scope = ::new (room) T(*this);
    } catch (...) {
      GiveBack(bytes);
      throw;
    }
    // The blocks are walked as scopes: each must start its room.
    if (static_cast<void*>(static_cast<ANameScope*>(scope)) != room) WrongLayout();
    scope->roomBytes_ = static_cast<uint16_t>(bytes);
    ++scopeCount_;
    return scope;
  }
  /// A new, empty record from the pool.
  ADeclarationRecord* NewRecord();
  size_t GetScopeCount() const { return scopeCount_; }

  /// Answers the global object of a name, or none. The model root installs it.
  using GlobalLookup = std::function<VynObject*(const ACollectedStr& name)>;
  void SetGlobalLookup(GlobalLookup lookup) { globals_ = std::move(lookup); }
  VynObject* FindGlobalObject(const ACollectedStr& name) const { return globals_ ? globals_(name) : nullptr; }
  /// The model root "Main" of the load: the object of the root scope.
  void SetModelRoot(VynFolder* root) { modelRoot_ = root; }
  VynFolder* GetModelRoot() const { return modelRoot_; }
  /// Whether the name is the model root's name "Main".
  static bool IsMainName(const ACollectedStr& name);
  /// The model files' numbers for the XML dumps; -1 for a file not listed.
  using FileIndexLookup = std::function<int32_t(const ACollectedStr& file)>;
  void SetFileIndexLookup(FileIndexLookup lookup) { fileIndex_ = std::move(lookup); }
  int32_t GetFileIndex(const ACollectedStr& file) const { return fileIndex_ ? fileIndex_(file) : -1; }
  /// Set once the object tree has been constructed; the search for objects
  /// at a source line answers nothing before.
  void SetTreeConstructed(bool on) { treeConstructed_ = on; }
  bool IsTreeConstructed() const { return treeConstructed_; }

 private:
  /// Room for one scope in the store's blocks: a model makes a few
  /// scopes for every value, hundreds of thousands of small records.
  /// The scopes lie one after the other in the blocks, each knowing the
  /// size of its room, so they are destroyed by walking the blocks, oldest
  /// first, with no list of their own.
  static size_t RoomBytes(size_t bytes) { return (bytes + alignof(void*) - 1) / alignof(void*) * alignof(void*); }
  void* Allocate(size_t bytes);
  /// Forgets the newest room, whose scope was never made.
  void GiveBack(size_t bytes);
  [[noreturn]] static void WrongLayout();

  /// Blocks are aligned to their size and begin with this header, so a
  /// scope finds its store from its own address: hundreds of thousands of
  /// scopes need not each hold a pointer to it.
  static constexpr size_t kBlockBytes = size_t{64} << 10;
  struct ABlockHeader {
    AScopeStore* store;
    size_t used;
  };
  static AScopeStore& StoreOf(const void* scope) {
    const auto block = reinterpret_cast<uintptr_t>(scope) & ~(uintptr_t{kBlockBytes} - 1);
    return *reinterpret_cast<const ABlockHeader*>(block)->store;
  }
  friend class ANameScope;

  std::vector<std::byte*> blocks_;
  /// The blocks are cut from regions that grow from one block to 32: an
  /// aligned allocation leaves a gap before it, which one per block would
  /// multiply.
  std::vector<std::byte*> regions_;
  size_t regionBytes_ = 0;
  size_t regionUsed_ = 0;
  size_t scopeCount_ = 0;
  std::deque<ADeclarationRecord> records_;
  GlobalLookup globals_;
  VynFolder* modelRoot_ = nullptr;
  FileIndexLookup fileIndex_;
  bool treeConstructed_ = false;
};

/// One mention of a name. Not copyable; owned by its store. The object model
/// reads it as an element of its record; expression nodes as their scope.
class ANameScope : public ANameScopeElement, public AExpressionScope {
 public:
  /// Made only by its store's Make, in the store's blocks.
  explicit ANameScope(AScopeStore&) {}
  ANameScope(const ANameScope&) = delete;
  ANameScope& operator=(const ANameScope&) = delete;

  const AToken* GetToken() const override { return nameToken_; }
  AToken* GetNameToken() const { return nameToken_; }
  const ACollectedStr& GetNameText() const;
  ANameScope* GetParent() const { return parent_; }
  ADeclarationRecord* GetRecord() const { return record_; }
  void SetRecord(ADeclarationRecord* record) { record_ = record; }
  std::span<ANameScope* const> GetChildren() const { return {children_.data(), children_.size()}; }
  uint32_t GetFlags() const { return flags_; }
  bool Has(uint32_t flags) const { return (flags_ & flags) == flags; }
  AExpression3Gen* GetAssignedExpression() const override { return assigned_; }
  /// The token of the assignment (its "="), or none.
  const AToken* GetAssignmentToken() const { return assignmentToken_; }
  void StoreAssignment(AExpression3Gen* expression, const AToken* token) {
    assigned_ = expression;
    assignmentToken_ = token;
  }
  bool GetVarFlag() const { return varFlag_ != 0; }
  void SetVarFlag(bool on) { varFlag_ = on ? 1 : 0; }
  bool IsDefault() const { return defaultMark_ != 0; }
  void SetDefaultMark() { defaultMark_ = 1; }
  ANameScope* GetTemplateScope() const { return templateScope_; }
  void SetTemplateScope(ANameScope* scope) { templateScope_ = scope; }
  AScopeStore& UpdStore() const { return AScopeStore::StoreOf(this); }

  // What the object model reads of a mention.
  bool HasAssignedContent() const override { return assigned_ != nullptr; }
  const AToken* GetContentToken() const override { return assignmentToken_; }
  bool IsDefaultAssignment() const override { return defaultMark_ != 0; }

  // What expression nodes read of their scopes.
  VynObject* GetRecordObject() const override;
  int32_t GetMentionCount() const override;
  const AExpressionScope* GetMention(int32_t index) const override;
  const AExpressionScope* GetParentScope() const override { return parent_; }
  const char* GetName() const override;

  /// Sets flags, parent and name token, finds or makes the record by name
  /// among the parent record's children and joins the parent's children.
  /// The caller registers the scope on its record.
  void Bind(ANameScope* parent, AToken* name, uint32_t flags);
  /// For the modified-value loader: a scope with its own new record holding
  /// the object.
  void InitValueScope(ANameScope* parent, AToken* name, VynObject* object, uint32_t flags);

  /// A path component: a member of a global object, a global object, "Main"
  /// or an identifier. Reports AError_IncorrectGlobalObjectUse for a global
  /// object after another component, AError_ReservedName for a class name.
  static ANameScope* CreateIdScope(AScopeStore& store, ANameScope* parent, AToken* name, uint32_t kind);
  /// AError_ReservedName for a class name or "Main", then Bind.
  static void CheckNameAndBind(ANameScope* scope, ANameScope* parent, AToken* name, uint32_t flags);
  /// AError_IncorrectGlobalObjectUse for the name of a global object or "Main".
  static void CheckDeclaredName(const AScopeStore& store, const AToken* name);

  /// The parent; AError_NameLookUpOutOfMain at the dot without one.
  ANameScope* UpOneLevel(const AToken* dot) const;
  /// The nearest proper ancestor that names its object by itself.
  ANameScope* GetEnclosingNamedScope() const;
  /// AError_IncorrectGlobalObjectUse where a path reaches the Main root
  /// without naming a global object as its first component.
  void CheckGlobalUse(bool flag) const;
  /// Marks the path up to its first component as an assignment target of
  /// kind ScopeBlock or ScopeExpression.
  void MarkAssigned(uint32_t kind);
  /// Marks the path as used in an expression (ScopeExpression) or as a
  /// reference target (ScopeBlock).
  void MarkReferenced(uint32_t kind);
  /// The record's assignment rules for this mention (none: no expression).
  void SetAssignment(AExpression3Gen* expression, const AToken* token);

  // Load-time operations.
  virtual VynObject* GetObject() const;
  virtual void DoLoad_ConstructTree() {}
  /// Reports AError_UnresolvedObject where the record has no object, then
  /// checks the children.
  void DoLoad_ConstructTreeCheck() const;
  /// Binds the unresolved scopes of the chain above this one in the first
  /// resolved ancestor's object.
  void ResolveReference();
  /// Binds an unresolved record by name in its parent's object, then links
  /// the children of every mention.
  void LinkObject();
  virtual void XmlFileLocation(std::ostream& out, int indent, int flag) const;
  void XmlComments(std::ostream& out, int indent, int flag) const;
  virtual void PrintLocation(std::ostream& out, int indent, ATex::TOutputMode format) const;
  virtual const AToken* GetClassToken() const { return nullptr; }
  virtual bool IsIdScope() const { return false; }

  /// The assigned expression of the record's assigning scope, or none.
  AExpression3Gen* GetAssignedExpressionOfElement() const;
  /// The first child assigned with that record; none when there is none.
  ANameScope* FindAssignedChild(const ADeclarationRecord* record) const;

 protected:
  /// The location line a scope writes: "CONS" or "INIT", or none.
  const char* LocationKind() const;
  void ReportUnresolved() const;

  AToken* nameToken_ = nullptr;
  ANameScope* parent_ = nullptr;
  ADeclarationRecord* record_ = nullptr;
  /// Most mentions have no child or one (a step of a dotted path): those
  /// need no heap block.
  AInlineVector<ANameScope*, 1> children_;
  AExpression3Gen* assigned_ = nullptr;
  const AToken* assignmentToken_ = nullptr;
  ANameScope* templateScope_ = nullptr;
  uint32_t flags_ = 0;
  uint8_t varFlag_ = 0;
  uint8_t defaultMark_ = 0;
  /// The size of the store's room the scope was made in.
  uint16_t roomBytes_ = 0;
  friend class AScopeStore;
};

/// A declaration Class Name = ... of a folder or a value.
class AConstructNameScope : public ANameScope {
 public:
  using ANameScope::ANameScope;
  /// Checks the class and the kind of initialiser, binds the scope in the
  /// current scope as a declaration and adds it to its record.
  void Declare(ANameScope* current, AToken* classToken, AToken* name, uint32_t flags);
  const VynRuntimeClass* GetClassRecord() const { return class_; }
  const AToken* GetClassToken() const override { return classToken_; }
  /// Creates the declared object once, through its class's declaration factory.
  void DoLoad_ConstructTree() override;

 private:
  AToken* classToken_ = nullptr;
  const VynRuntimeClass* class_ = nullptr;
  int64_t constructions_ = 0;
};

/// A reference declaration Class &Name = path;.
class AConstructRefNameScope : public ANameScope {
 public:
  using ANameScope::ANameScope;
  void Declare(ANameScope* current, AToken* classToken, AToken* name);
  /// The last scope of the target path; merges the records.
  void SetTarget(ANameScope* target);
  ANameScope* GetTarget() const { return target_; }
  const VynRuntimeClass* GetClassRecord() const { return class_; }
  VynObject* GetObject() const override;
  void DoLoad_ConstructTree() override;
  void XmlFileLocation(std::ostream&, int, int) const override {}
  void PrintLocation(std::ostream&, int, ATex::TOutputMode) const override {}

 private:
  AToken* classToken_ = nullptr;
  const VynRuntimeClass* class_ = nullptr;
  ANameScope* target_ = nullptr;
  VynRefObject* reference_ = nullptr;
  int64_t constructions_ = 0;
};

/// The root scope of Main, and components bound to global objects.
class AGlobalNameScope : public ANameScope {
 public:
  using ANameScope::ANameScope;
  /// Makes this the scope of the object with a new record. With the
  /// secondary flag the record is only the object's second pair.
  void InitRootScope(AToken* name, VynObject* object, bool secondary);
  void DoLoad_ConstructTree() override;
};

/// A path component that is an ordinary identifier.
class AIdNameScope : public ANameScope {
 public:
  using ANameScope::ANameScope;
  bool IsIdScope() const override { return true; }
};

/// The kind of a scope in the reassignment rules: 0 declaration or 3, plus 6
/// with the var flag, plus 2 with the default mark or else 1 with an expression.
int32_t AssignmentKind(const ANameScope* scope);

}  // namespace VynParse
