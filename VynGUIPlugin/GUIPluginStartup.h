#pragma once
/// The GUI plug-in library's part of the start-up.

/// Lists VynGUIPlugin with its class library and enters "Start Plug-in";
/// the program calls it before the libraries start.
void InstallGUIPluginStartup();
