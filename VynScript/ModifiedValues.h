#pragma once
/// The modified-values file (".vynset"): one assignment per value changed by
/// "Set Value" or a value file, "complete name = printed data;", so that a
/// later load can apply the changes again. Values are written in the order
/// of the value walk, the last changed value of the tree first.

#include <cstddef>
#include <functional>
#include <string>

class VynFolder;
class VynObject;

/// Writes the modified values of the object's tree (or of the object alone
/// when it is a value) to the file; a null or empty name asks the default
/// file of the model root, and without one nothing is done. A value whose
/// string text the file cannot carry (a double quote, tab or line break) is
/// left out with a warning that names it. A file that
/// cannot be opened is a printed AErrorInFile; a folder that cannot be made
/// throws std::filesystem::filesystem_error.
void SaveModifiedValues(VynObject& object, const char* fileName);

/// The number of values of the tree whose IsModified answers true.
size_t CountModifiedValues(VynObject& object);

/// The model root's default value file: the active project's file of
/// modified values (VynMainFolder::GetValueInitFileName), or empty. A query
/// installed here replaces it (tests).
using AValueFileQuery = std::function<std::string()>;
void SetDefaultValueFileQuery(AValueFileQuery query);
std::string GetDefaultValueFileName();

/// What closing a model does with its changed values: when the tree holds
/// modified values (set or loaded during this run), "\nSaving modified
/// values..." on "SYSTEM" and the default file is written. A tree without
/// modified values leaves the file as it is, so that closing a model in
/// which nothing was changed never empties the values of an earlier session.
void SaveModifiedValuesOnClose(VynFolder& modelRoot);
