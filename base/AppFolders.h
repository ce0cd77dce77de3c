#pragma once
/// The per-user folders of the system, placed by the XDG conventions.

#include <string>

/// $XDG_DATA_HOME (else ~/.local/share) + "/Osmira/" + product folder.
std::string GetUserAppDataFolder();
/// The user's home folder: $HOME, else the password database.
std::string GetHomeFolder();
