// PRISM_CAPTURE: the last frame presented by any device is written to that
// path as a PNG when the process ends (or when its device is released first).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "d3d9/device.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace prism::d3d9 {
namespace {

struct CaptureState {
  std::vector<Device*> devices;
  // The last frame of a device released before the end of the process.
  std::vector<uint8_t> frame;
  UINT width = 0, height = 0;
  Device* lastPresenter = nullptr;

  ~CaptureState() { Write(); }

  void Write() {
    const char* path = std::getenv("PRISM_CAPTURE");
    if (!path || !*path) return;
    // A device still alive at exit holds the newest frame.
    for (Device* device : devices)
      if (!device->LastFrame().empty()) Keep(device);
    if (frame.empty()) return;
    // BGRA to RGBA for the PNG writer.
    std::vector<uint8_t> rgba(frame);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    if (!stbi_write_png(path, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4)))
      std::fprintf(stderr, "prism: could not write the captured frame to %s\n", path);
  }

  void Keep(Device* device) {
    frame = device->LastFrame();
    width = device->LastFrameWidth();
    height = device->LastFrameHeight();
  }
};

CaptureState& State() {
  static CaptureState state;
  return state;
}

}  // namespace

void RegisterForCapture(Device* device) { State().devices.push_back(device); }

void UnregisterFromCapture(Device* device) {
  CaptureState& state = State();
  if (!device->LastFrame().empty()) state.Keep(device);
  std::erase(state.devices, device);
}

}  // namespace prism::d3d9
