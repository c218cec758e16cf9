// D3DX 9 effect subset (filled in by the layer).
#pragma once

#include <d3d9.h>
