#pragma once
/// The pure steps of a motion-capture import: turning the texts of a file
/// into identifiers, keeping the identifiers of one list apart, cutting the
/// label texts out of the label parameters, and bridging the dropouts of a
/// point track. None of them touches the model tree, so they are shared by
/// the import and the export and tested on their own.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "math/dataio/C3DRecord.h"

namespace c3dimport {

/// The settings of the name conversion.
struct ANameRules {
  /// Rows {search, replacement}, applied in order.
  std::vector<std::pair<std::string, std::string>> searchAndReplace;
  /// Whether trailing blanks are dropped.
  bool truncateTrailingBlanks = true;
  /// Characters written as a text of their own (a blank becomes "_").
  std::map<unsigned char, std::string> characterMap{{' ', "_"}};
};

/// The first row whose replacement would go on without end: an empty search
/// text, or a replacement that holds the search text after its first
/// character (each replacement would then create the next occurrence).
std::optional<size_t> FindEndlessRow(const std::vector<std::pair<std::string, std::string>>& rows);

/// The identifier of a text read from the file: search-and-replace, trailing
/// blanks, a leading digit prefixed by "_", and every character outside
/// [0-9A-Za-z_] replaced by its map text or by "_<code>_". An empty result is
/// "NoName". The rows must have passed FindEndlessRow.
std::string ConvertName(const std::string& text, const ANameRules& rules);

/// name, or converted + separator + counter (1, 2, ...) for the first counter
/// whose result no entry of earlier holds.
std::string MakeUnique(const std::string& converted, const std::vector<std::string>& earlier,
                       const std::string& separator);

/// The names of one list kept apart as they are taken, with the names
/// MakeUnique gives, in time near linear in the list's length: a file may
/// hold tens of thousands of labels that all convert to "NoName".
class AUniqueNames {
 public:
  explicit AUniqueNames(std::string separator) : separator_(std::move(separator)) {}
  /// Marks a name as taken without changing it.
  void Add(const std::string& name) { taken_.insert(name); }
  /// MakeUnique's name for converted against every name taken so far; the
  /// result is taken as well.
  std::string Take(const std::string& converted);

 private:
  std::string separator_;
  std::unordered_set<std::string> taken_;
  // The counter to try first for each converted text: names are only ever
  // added, so no counter below it can come free again.
  std::unordered_map<std::string, int> nextCounter_;
};

/// The texts of count labels taken in order from the label parameters
/// (dimensions (n, m): m labels of n characters, trailing blanks kept, a NUL
/// ending a text early). Labels no parameter covers are empty.
std::vector<std::string> LabelTexts(const std::vector<const AMath::DataIO::C3DParameter*>& parameters, size_t count);

/// Bridges every run of samples with a negative residual linearly (single
/// precision) between the valid samples around it; a run at either end takes
/// the one valid neighbour, a track that is one run its own first and last
/// samples as they were before the fill. Residuals stay as they are.
void FillGaps(std::vector<AMath::DataIO::C3DPointSample>& samples);

}  // namespace c3dimport
