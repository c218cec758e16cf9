// PRISM_CAPTURE: the last frame presented by any device is written to that
// path as a PNG when the process ends (or when its device is released first).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d9/device.h"
#include "diagnostics/layer_messages.h"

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
    if (const char* failure = WritePng(path, rgba)) diag::Report(diag::Message::CaptureNotWritten, {path, failure});
  }

  // Null when the whole file was written, else why not. stb's own file writer
  // ignores write errors (a full disk would lose the frame silently), so the
  // encoded bytes go through a FILE we check, up to fclose.
  const char* WritePng(const char* path, const std::vector<uint8_t>& rgba) const {
    FILE* file = std::fopen(path, "wb");
    if (!file) return std::strerror(errno);
    struct Sink {
      FILE* file;
      int error;
    } sink{file, 0};
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          Sink* s = static_cast<Sink*>(context);
          if (!s->error && std::fwrite(data, 1, static_cast<size_t>(size), s->file) != static_cast<size_t>(size))
            s->error = errno ? errno : EIO;
        },
        &sink, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(), static_cast<int>(width * 4));
    int error = sink.error;
    if (std::fclose(file) != 0 && !error) error = errno ? errno : EIO;
    if (!encoded) return "the PNG could not be encoded";
    return error ? std::strerror(error) : nullptr;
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
  // The frame is read back only when a capture will be written.
  const char* path = std::getenv("PRISM_CAPTURE");
  if (path && *path && !device->LastFrame().empty()) state.Keep(device);
  std::erase(state.devices, device);
}

}  // namespace prism::d3d9
