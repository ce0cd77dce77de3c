/*
 * Builds per-user paths as text from the environment, falling back to the password database; no
 * folder is created or checked here.
 */
#include "base/AppFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/Version.h"

std::string GetHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // An empty HOME counts as unset; the effective user's entry then decides, not the real user's.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string GetUserAppDataFolder() {
  std::string base;
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    base = xdg;
  else
    base = GetHomeFolder() + "/.local/share";
  return base + "/Osmira/" + GetVersionString(4);
}
