#pragma once
/// The model library's start-up: its message groups are made before any
/// library registers its messages, and its message registration is
/// installed in the model library's class library (ALibInitVynModelLib),
/// which the registry runs in library order.

/// Runs the start-up; again does nothing more. It also runs by itself while
/// the program starts, once the model library is linked: a program calls it
/// so that a static link keeps the library's start-up.
void InstallModelLibStartup();
