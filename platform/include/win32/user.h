// Win32 user subset (filled in by the layer).
#pragma once

#include "win32/types.h"
