#pragma once
/// Installs the application interface's dialogs as the services that the
/// class operations of values ask for (edit dialog, message box, file dialog,
/// the parser of typed values). Start-up does it.
void InstallApplicationClassOperationHosts();
