// The same effect with row-major matrix packing: results must not change.
#pragma pack_matrix(row_major)
#include "textured.fx"
