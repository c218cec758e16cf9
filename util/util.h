// Support utilities: frame timer, media file search and string copies, failure trace.
#pragma once
#include "util/media_search.h"
#include "util/frame_timer.h"
#include "util/failure_trace.h"
