#pragma once
/// Hands what running operations ask of the program (controls, step events,
/// macro sources, dialogs) to the worker behind the application interface.

namespace IOsmira {

/// Installed by the application interface while it exists.
void InstallConsoleOperationHost();
void RemoveConsoleOperationHost();

}  // namespace IOsmira
