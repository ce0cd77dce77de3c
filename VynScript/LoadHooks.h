#pragma once
/// What the load pipeline of the model root reports to, and what it asks of
/// the parts above it: the progress sink of the request that runs the load,
/// and the model's modified-values file.

#include <cstdint>

class VynMainFolder;

/// The progress sink of a load: one labelled step at a time.
class ALoadProgress {
 public:
  virtual ~ALoadProgress() = default;
  /// A step with this label starts.
  virtual void BeginStep(const char* label) = 0;
  /// The step ends; code tells a host what to refresh (16 after scanning, 15
  /// after output configuration, 5 after the values file, else 0).
  virtual void EndStep(int32_t code) = 0;
};

/// The model's modified-values file, as the load and the close use it.
class AModifiedValuesFile {
 public:
  virtual ~AModifiedValuesFile() = default;
  /// Asked at the end of a load: true to load the file now.
  virtual bool OfferLoad(VynMainFolder& main) = 0;
  /// Loads the file into the model's values.
  virtual void Load(VynMainFolder& main) = 0;
  /// Writes the modified values to the active project's file. Called by a
  /// close only when the model holds modified values.
  virtual void Save(VynMainFolder& main) = 0;
};
