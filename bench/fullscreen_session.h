// A fullscreen run of prism or raw_gl on the X display under a window manager,
// measured from a moment in steady fullscreen to the program's end: prism is
// brought to its fullscreen mode through its own settings dialog (F2, driven
// with xdotool), raw_gl starts fullscreen. The frames before that moment (the
// windowed start, the dialog, the mode switch) are not in the times.
#pragma once

#include <string>

namespace bench {

struct FullscreenRun {
  double wall = -1;  // seconds from the moment to the end; -1 when the run failed
  double cpu = 0;    // user + system seconds of all the program's threads in that span
  std::string error;
};

// Runs `exe` in `folder` with PRISM_PLATFORM=desktop and PRISM_FRAMES=frames
// (the process's other PRISM_ and RAW_GL_ variables removed). For prism (`viaDialog`) the
// dialog picks fullscreen, resolution width x height and the IMMEDIATE
// present interval; raw_gl is told the same through its own variables.
FullscreenRun RunFullscreen(const std::string& exe, const std::string& folder, long frames, bool viaDialog,
                            int width, int height);

}  // namespace bench
