#pragma once
/// Hands the script side's dialogs (value files, confirmations) to the
/// console application's dialogs.

namespace IOsmira {

/// Installs the adapter; the console application calls it once at start.
void InstallConsoleDialogHost();

}  // namespace IOsmira
