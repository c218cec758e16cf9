// D3DX 9 tex subset (filled in by the layer).
#pragma once

#include <d3d9.h>
