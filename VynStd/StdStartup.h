#pragma once
/// The standard library's part of the libraries' start-up
/// (VynScript/LibraryStartup.h): the records of its class table, built right
/// after the core's, and its class library, created between the script
/// core's and the model library's.

/// Installs that part; a program or harness that uses the standard classes
/// calls it before the start-up's first step. Again does nothing more.
void InstallStdStartup();
