// Win32 kernel subset (filled in by the layer).
#pragma once

#include "win32/types.h"
