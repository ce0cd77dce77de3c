#pragma once
/// Argument lists live with the object handle in the script core, so that
/// class operations below the console can read them.
#include "VynScript/ClassOperationInterface.h"
