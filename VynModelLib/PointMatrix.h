#pragma once
/// The n x 3 point matrices of the 3-D point transforms' landmark members.

#include <cstdint>

class VynFolder;
class VynMatrix;
class VynValue;

/// Rows of an n x 3 point matrix; 0 for any other shape.
int32_t PointMatrixRows(const VynValue* points);

/// A new design-variable member of owner: an n x 3 matrix, n open.
VynMatrix* NewPointMatrix(VynFolder* owner, const char* name, TInitialisation initialisation);
