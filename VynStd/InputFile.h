#pragma once
/// The numeric text data-file input: a parameter (time) vector "T" and a
/// data matrix "Data" read from a text file, one column of "Data" per data
/// line, with default data ("T0", "Data0") standing in when the file is
/// absent, empty or not to be used. Reading hangs on the data-update
/// counter, so values computed from the data are evaluated after it.

#include <cstdint>
#include <vector>

#include "VynStd/DataFileBase.h"

class VynIntVar;
class VynMatrix;
class VynSwitchVar;
class VynVector;

/// A numeric text data file read into "T" and "Data".
class VynInputFile : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputFile)

  VynInputFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynInputFile() override;

  /// Loads the data when "ReloadOnOff" is On or nothing was loaded yet, then
  /// counts the update.
  void UpdateData() override;
  /// The update callback of "TFile": the first column of the file (with
  /// "TOnOff" On), under the same condition as UpdateData.
  virtual void UpdateTFile();

  VynVector* GetT() const { return t_; }
  VynMatrix* GetDataMatrix() const { return data_; }
  VynVector* GetTFile() const { return tFile_; }
  VynSwitchVar* GetTFileIsMonotoneIncreasing() const { return tFileIsMonotone_; }
  VynIntVar* GetTFileNumRead() const { return tFileNumRead_; }
  VynSwitchVar* GetFileErrorContinue() const { return fileErrorContinue_; }
  VynSwitchVar* GetTOnOff() const { return tOnOff_; }
  VynSwitchVar* GetReload() const { return reload_; }
  VynSwitchVar* GetSuppressWarnings() const { return suppressWarnings_; }
  VynSwitchVar* GetAlwaysUseData0() const { return alwaysUseData0_; }
  VynVector* GetT0() const { return t0_; }
  VynMatrix* GetData0() const { return data0_; }
  VynIntVar* GetNDataInFile() const { return nDataInFile_; }

 private:
  /// What one reading of the file gives: every data line's values one after
  /// the other, and the count of values after the first on a line (W).
  struct TReadResult {
    bool ok = false;
    std::vector<double> values;
    int32_t valuesAfterFirst = 0;
  };
  TReadResult ReadFile(bool quiet) const;
  bool IsDue() const;
  void LoadData();
  /// Step 3 to 6 of a load: the rows and values per row actually used.
  void DecideFileUse(const TReadResult& read, int64_t& rows, int32_t& perRow, bool hadShape);
  void SizeAndFill(const TReadResult& read, int64_t rows, int32_t perRow, bool hadShape);
  /// A warning on the file object: type 3, or 1 when warnings are suppressed.
  void Warn(const char* text) const;
  /// A file error: printed (4) when errors continue, else thrown (5).
  int32_t FileErrorType() const;

  VynVector* t_;
  VynMatrix* data_;
  VynVector* tFile_;
  VynSwitchVar* tFileIsMonotone_;
  VynIntVar* tFileNumRead_;
  VynSwitchVar* fileErrorContinue_;
  VynSwitchVar* tOnOff_;
  VynSwitchVar* reload_;
  VynSwitchVar* suppressWarnings_;
  VynSwitchVar* alwaysUseData0_;
  VynVector* t0_;
  VynMatrix* data0_;
  VynIntVar* nDataInFile_;
};
