// D3DX 9 math subset (filled in by the layer).
#pragma once

#include <d3d9.h>
