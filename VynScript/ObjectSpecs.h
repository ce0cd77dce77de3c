#pragma once
/// The two structural rules a script class states about the tree: in which
/// classes of folder its objects may stand (accepted owners, embedded in
/// every object) and which members, and how many, its folders must or may
/// contain (expected members, embedded in every folder). Class constructors
/// fill them; the validation of the loaded tree checks them.

#include <cstdint>
#include <string>
#include <vector>

class VynFolder;
class VynObject;
struct VynRuntimeClass;

/// The static description a class record may carry (VynRuntimeClass::ClassEx):
/// what its class code must put into the specifications.
struct AAcceptedOwnerEntry {
  const VynRuntimeClass* record;
  int32_t orDerived;
};
struct AExpectedMemberEntry {
  const VynRuntimeClass* record;
  int32_t minimum;
  int32_t maximum;
  int32_t depth;
};
class ARuntimeClassEx {
 public:
  std::vector<AAcceptedOwnerEntry> acceptedOwners;
  std::vector<AExpectedMemberEntry> expectedMembers;
};

/// The listed classes, each at most once, in the order they were added.
class AObjectSpecs {
 public:
  explicit AObjectSpecs(VynObject* object) : object_(object) {}
  AObjectSpecs(const AObjectSpecs&) = delete;
  AObjectSpecs& operator=(const AObjectSpecs&) = delete;
  virtual ~AObjectSpecs() = default;

  /// Reports the first broken rule; the report throws.
  virtual void Validate() = 0;

  VynObject* GetObject() const { return object_; }
  const std::vector<const VynRuntimeClass*>& GetClasses() const { return classes_; }
  size_t GetCount() const { return classes_.size(); }

 protected:
  /// False when already listed, else appends.
  bool AddClass(const VynRuntimeClass* record);
  /// The position of the listed class, or -1.
  int64_t IndexOfClass(const VynRuntimeClass* record) const;
  /// The static description of the object's class, or none.
  const ARuntimeClassEx* GetClassDescription() const;
  /// Throws VynErrorInObject_IncompleteCppCodedError: class code filled the
  /// specification differently from what its class declares.
  [[noreturn]] void ReportClassMismatch() const;

  std::vector<const VynRuntimeClass*> classes_;

 private:
  VynObject* object_;
};

class AAcceptedOwners : public AObjectSpecs {
 public:
  using AObjectSpecs::AObjectSpecs;

  /// An empty list accepts every owner; otherwise the owner must be of a
  /// listed class, or derive from one listed "or derived". Reports
  /// AErrorInObject_OwnerNotAccepted with the listed classes.
  void Validate() override;
  /// Appends the class; for a listed class a clear flag clears its flag, a
  /// set flag leaves it.
  virtual void Add(const VynRuntimeClass* record, bool orDerived);
  virtual void Remove(const VynRuntimeClass* record);
  virtual void Clear();

  bool IsOrDerived(size_t index) const { return orDerived_.at(index) != 0; }
  /// The class name, then " or derived" when its flag is set.
  std::string GetExpectationText(size_t index) const;

 private:
  /// Throws when the class's static accepted-owner table differs.
  void CheckConsistency() const;

  std::vector<int32_t> orDerived_;
};

class AExpectedMembers : public AObjectSpecs {
 public:
  explicit AExpectedMembers(VynFolder* folder);

  /// For each listed class in order, counts the matching members and reports
  /// AErrorInObject_MemberExpectationNotSatisfied for a count below the
  /// minimum or above a maximum that is not 0.
  void Validate() override;
  /// For a listed class: appends the matching members and answers how many;
  /// for another class appends nothing and answers the number of classes.
  virtual size_t Collect(const VynRuntimeClass* record, std::vector<VynObject*>& out) const;
  /// Appends the class; for a listed class the larger minimum and the
  /// tighter maximum win (0, no maximum, never replaces one) and the depth
  /// is replaced.
  virtual void Add(const VynRuntimeClass* record, uint64_t minimum, uint64_t maximum, int32_t depth);
  virtual void Remove(const VynRuntimeClass* record);

  uint64_t GetMinimum(size_t index) const { return minimum_.at(index); }
  /// 0: no maximum.
  uint64_t GetMaximum(size_t index) const { return maximum_.at(index); }
  /// Levels below the direct members searched; negative: the whole tree.
  int32_t GetDepth(size_t index) const { return depth_.at(index); }
  /// "2", "1..3" or "0..Inf".
  std::string GetCountRangeText(size_t index) const;

 private:
  /// Throws when the class's static expected-member table differs.
  void CheckConsistency() const;
  /// The members of the class below the folder, reached through references.
  size_t CountMembers(size_t index, std::vector<VynObject*>* out) const;

  VynFolder* folder_;
  std::vector<uint64_t> minimum_;
  std::vector<uint64_t> maximum_;
  std::vector<int32_t> depth_;
};
