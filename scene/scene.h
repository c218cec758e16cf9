// Scene subsystem: the viewer's application class.
#pragma once

#include "scene/scene_app.h"
