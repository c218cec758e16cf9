// The D3DX 9 subset Prism uses: math, buffers, effects, meshes, textures.
#pragma once

#include <d3d9.h>

#include "d3dx9/core.h"
#include "d3dx9/math.h"
#include "d3dx9/mesh.h"
#include "d3dx9/tex.h"
#include "d3dx9/shader.h"
#include "d3dx9/effect.h"
