// Text rendering: the texture font drawn from a glyph atlas built at run time.
#pragma once

#include "text/texture_font.h"
