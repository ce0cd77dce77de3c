#pragma once
/// The libraries' start-up, the one sequence the program, every test harness
/// and every benchmark run: the core class records, the class libraries, the
/// start-up registrations, then the registry filing every class by name. The
/// program creates its application between the class libraries and the
/// registrations (they find it there); a harness without one runs the steps
/// back to back. A library above the script core takes part once it is
/// installed (the standard library's InstallStdStartup, the model library's
/// InstallModelLibStartup, which installs the standard library too): install
/// it before the first step.

enum class AStartupStep { ClassRecords, ClassLibraries, Registrations, Registry };

/// Runs the steps not yet run, in order, up to and including `last`; each
/// step runs once per process.
void StartLibraries(AStartupStep last = AStartupStep::Registry);
