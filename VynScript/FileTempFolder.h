#pragma once
/// The process's temporary folder, where file values keep the temporary
/// copies of sources named by URI. It lies under $TMPDIR (else /tmp) in the
/// user's "Osmira" folder, is named "tempPID" and the process id, is private
/// to the user (mode 0700) and is guarded by an flock on a lock file beside
/// it that the process holds until it ends.

#include <string>

/// The folder, made on the first call. Empty when it cannot be made; file
/// values then have no temporary copies.
const std::string& GetProcessTempFolder();
/// Uses folder instead (an existing folder the caller keeps); the script
/// application's system paths and tests set it. Empty returns to the default.
void SetProcessTempFolder(const std::string& folder);
/// The folder that holds every process's temporary folder.
std::string GetTempFoldersRoot();
/// Removes the temporary folders (and their lock files) of earlier processes
/// whose lock can be taken, so that a folder still in use stays. Answers how
/// many were removed.
int ClearOldTempFolders();
