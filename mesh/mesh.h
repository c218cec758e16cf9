// Mesh subsystem: a mesh loaded from an X file with its materials and textures.
#pragma once

#include "mesh/mesh_object.h"
