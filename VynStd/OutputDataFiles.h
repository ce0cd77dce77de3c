#pragma once
/// "Save data" and "Load data" of an output folder: a study's recorded
/// output written to an object-tree file and read back into the same tree.

#include <string>

class VynOutputFolder;

/// Registers the two class operations of VynOutputFolder; once.
void RegisterOutputDataClassOperations();

/// The handlers' work. path: the file (empty: the file dialog asks);
/// typeText: "Flat" or "Deep" (empty: the choice dialog asks; other text
/// cancels). Failures are thrown as file messages.
void SaveOutputData(VynOutputFolder& folder, std::string path, const std::string& typeText);
void LoadOutputData(VynOutputFolder& folder, std::string path);
