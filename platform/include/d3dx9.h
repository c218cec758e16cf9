// The D3DX 9 subset of the layer: math, buffers, effects, meshes, shapes, textures.
#pragma once

#include <d3d9.h>

#include "d3dx9/core.h"
#include "d3dx9/math.h"
#include "d3dx9/mesh.h"
#include "d3dx9/shape.h"
#include "d3dx9/sprite.h"
#include "d3dx9/tex.h"
#include "d3dx9/shader.h"
#include "d3dx9/effect.h"
#include "d3dx9/font.h"
#include "d3dx9/line.h"
