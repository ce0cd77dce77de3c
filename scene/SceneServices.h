#pragma once
/// The scene library's services to the libraries below it: the factory that
/// makes folder nodes for the object model and the container services of
/// the standard library.

namespace asg {

/// Installs both once; later calls change nothing. The console's start-up
/// calls it, and building a graph makes sure of it.
void InstallSceneServices();

}  // namespace asg
