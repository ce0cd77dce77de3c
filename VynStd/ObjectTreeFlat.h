#pragma once
/// The Flat layout of object-tree files: one table "TreeStructure" with a
/// record per object of the saved tree (depth-first pre-order), and two
/// one-dimensional arrays "VynFloats" and "VynInts" holding each float and
/// integer value as its extents followed by its elements.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VynStd/ObjectTreeFile.h"
#include "math/HDF5Fwd.h"

class CHDF_VynObject_VynDataFlat : public CHDF_VynObject {
 public:
  /// One element of "TreeStructure" as written: five strings, then four
  /// integers (56 bytes).
  struct TreeStructureRecord {
    const char* name = nullptr;
    const char* className = nullptr;
    const char* refTarget = nullptr;
    const char* floatLink = nullptr;
    const char* dataType = nullptr;
    int32_t puid = -1;
    int32_t dims = -1;
    int32_t startIndex = -1;
    int32_t length = -1;
  };

  /// folder: the folder saved, the folder a Load fills, or the owner of the
  /// tree a LoadAsNewTree builds.
  explicit CHDF_VynObject_VynDataFlat(VynFolder* folder);
  ~CHDF_VynObject_VynDataFlat() override;

  bool Save(const std::string& fileName) override;
  bool Load(const std::string& fileName) override;
  bool LoadAsNewTree(const std::string& fileName, const TEvaluationMoment* evalMoment) override;
  /// Writes the records and the value arrays into the data group.
  virtual void WriteTreeStructure(H5::Group& dataGroup);

 protected:
  VynFolder* PendingLookupRoot() const override { return folder_; }

 private:
  enum class Kind : int8_t { kAbsent, kFolder, kFloat, kInt, kRef, kOther };
  /// A record as read, with the checks done on it.
  struct Record {
    std::string name;
    std::string refTarget;
    Kind kind = Kind::kAbsent;
    int32_t puid = -1;
    int32_t dims = -1;
    int32_t startIndex = -1;
    int32_t length = -1;
    bool valid = true;
  };

  void CountObjects(const VynObject* object);
  /// False (with a line) when an index passes the 32-bit range of the table.
  bool WriteObject(VynObject* object, int32_t parentIndex);
  bool AppendBlock(VynObject* value, bool isFloat, TreeStructureRecord& record);

  bool ReadFile(const std::string& fileName);
  void ReadRootName(const H5::Group& dataGroup);
  void ReadDataSets(const H5::Group& dataGroup);
  void ReadRecords(const H5::DataSet& dataset);
  template <class T>
  void ReadArray(const H5::DataSet& dataset, const char* name, std::vector<T>& values, const H5::DataType& type);
  /// A line for each value array that records point into but the file lacks.
  void CheckArraysPresent();
  /// Marks broken records (and those below them) and keeps a line for each.
  void CheckRecords();
  std::string CheckValueRecord(const Record& record) const;
  std::string GetRecordCompleteName(size_t index) const;

  bool MatchRecords(VynFolder* folder);
  bool BuildTree(const TEvaluationMoment* evalMoment);
  /// The member of folder named name, through a per-folder hash.
  VynObject* FindChild(VynObject* parent, const std::string& name);
  /// Gives the value the record's shape and elements; keepShape leaves a
  /// shaped value's extents and copies at most its element count.
  void CopyBlock(VynObject* value, const Record& record, bool keepShape);

  VynFolder* folder_;
  VynOutputFolder* newRoot_ = nullptr;
  std::string currentRootName_;
  std::string savedRootName_;

  // Saving.
  std::vector<TreeStructureRecord> written_;
  std::deque<std::string> texts_;
  /// The two value arrays being appended to, a chunk at a time.
  struct Streams;
  std::unique_ptr<Streams> streams_;

  // Loading.
  std::vector<Record> records_;
  std::vector<double> floats_;
  std::vector<int32_t> ints_;
  bool hasFloats_ = false;
  bool hasInts_ = false;
  bool hasRecords_ = false;
  /// The lines of broken records, which head the error text of the load.
  std::string recordLines_;
  std::unordered_map<const VynObject*, std::unordered_map<std::string_view, VynObject*>> children_;
};
