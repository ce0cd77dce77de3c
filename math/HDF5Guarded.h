#pragma once
// For the HDF5 sources only: it includes H5Cpp.h, which stays out of every
// header the rest of the program reads.

#include <H5Cpp.h>

#include <string>
#include <type_traits>

#include "math/HDF5GroupObject.h"

namespace AMath::DataIO {

/// Runs HDF5 calls with the library's own error printing off. A thrown
/// HDF5 exception is a failure the caller reports: its text goes to
/// errorText and the caller gets the fallback.
template <class Body, class R = std::invoke_result_t<Body&>>
R GuardedHDF5(std::string& errorText, std::type_identity_t<R> fallback, Body&& body) {
  SilenceHDF5Errors();
  try {
    return body();
  } catch (const H5::Exception& e) {
    errorText = e.getDetailMsg();
  }
  return fallback;
}

template <class Body>
void GuardedHDF5(std::string& errorText, Body&& body) {
  SilenceHDF5Errors();
  try {
    body();
  } catch (const H5::Exception& e) {
    errorText = e.getDetailMsg();
  }
}

/// An existence probe: a thrown HDF5 exception only means "no".
template <class Body>
bool ProbeHDF5(Body&& body) {
  SilenceHDF5Errors();
  try {
    return body();
  } catch (const H5::Exception&) {
    return false;
  }
}

}  // namespace AMath::DataIO
