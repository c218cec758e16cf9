// The Direct3D 9 subset Prism uses (filled in by the layer).
#pragma once

#include <windows.h>
