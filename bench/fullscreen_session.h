// A fullscreen run of prism or raw_gl on the X display under a window manager,
// measured over a span of steady fullscreen: prism is
// brought to its fullscreen mode through its own settings dialog (F2, driven
// with xdotool), raw_gl starts fullscreen. The frames before that moment (the
// windowed start, the dialog, the mode switch) are not in the times.
#pragma once

#include <string>

namespace bench {

struct FullscreenRun {
  double wall = -1;   // seconds of the span; -1 when the run failed
  double cpu = 0;     // user + system seconds of all the program's threads in the span
  double frames = 0;  // frames presented in the span, counted by the screen images sent to the X server
  std::string error;
};

// Runs `exe` in `folder` with PRISM_PLATFORM=desktop (the process's other
// PRISM_ and RAW_GL_ variables removed), measures `seconds` of fullscreen, then ends it. For prism (`viaDialog`) the
// dialog picks fullscreen, resolution width x height and the IMMEDIATE
// present interval; raw_gl is told the same through its own variables.
FullscreenRun RunFullscreen(const std::string& exe, const std::string& folder, double seconds, bool viaDialog,
                            int width, int height);

}  // namespace bench
