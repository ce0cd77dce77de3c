#pragma once
/// The model library's start-up: its message groups are made before any
/// library registers its messages; its class listing and message
/// registration are installed in the model library's class library
/// (ALibInitVynModelLib), which the registry runs in library order; and
/// every new global root gets the library's built-in functions and states.
/// The standard library's start-up, which the model library builds on, is
/// installed with it.

/// Runs the start-up; again does nothing more. It also runs by itself while
/// the program starts, once the model library is linked: a program calls it
/// so that a static link keeps the library's start-up.
void InstallModelLibStartup();

/// The rest of the start-up, once the application and its global root exist
/// and the libraries have registered, in this order: the library's states
/// and constants, then the record of every model-library class (those no
/// library lists included), then the ODE-solver states. Again does nothing
/// that is done.
void BuildModelLibStartup();

/// The whole start-up of a program that uses the model library without the
/// console (a benchmark, say): the install above, the libraries' start, then
/// the build above. Again does nothing.
void StartModelLibProgram();
