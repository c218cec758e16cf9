// The catalogue of the layer's diagnostics and the one routine that prints them.
#include "diagnostics/layer_messages.h"

#include <cstdio>

namespace prism::diag {
namespace {

constexpr MessageEntry kCatalogue[] = {
    {Message::NoDisplay, "NoDisplay",
     "cannot open a display (DISPLAY={}); run on a desktop or set PRISM_PLATFORM=headless",
     "the desktop backend found no display; the process exits with code 1"},
    {Message::UnknownPlatform, "UnknownPlatform", "PRISM_PLATFORM=\"{}\" is not \"desktop\" or \"headless\"; exiting",
     "PRISM_PLATFORM names no backend; the process exits with code 2"},
    {Message::BadFrameCount, "BadFrameCount", "PRISM_FRAMES=\"{}\" is not a frame count from 1 to {}; ignored",
     "PRISM_FRAMES is not a whole number in range; the run does not close by itself"},
    {Message::BadKeyEntry, "BadKeyEntry", "PRISM_KEYS entry \"{}\" is not FRAME:down:KEY or FRAME:up:KEY; ignored",
     "one entry of PRISM_KEYS does not parse; the other entries are played"},
    {Message::CaptureNotWritten, "CaptureNotWritten", "PRISM_CAPTURE=\"{}\" could not be written ({}); frame lost",
     "the last presented frame could not be saved at exit"},
    {Message::BadGLDebugValue, "BadGLDebugValue", "PRISM_GL_DEBUG=\"{}\" is not 1 or 0; ignored",
     "PRISM_GL_DEBUG is set to anything else (empty too); the OpenGL error check stays off"},
    {Message::GLError, "GLError", "GL error {} after {}",
     "PRISM_GL_DEBUG=1: a call of the Direct3D layer left an OpenGL error"},
    {Message::GLDriverMessage, "GLDriverMessage", "GL: {}",
     "PRISM_GL_DEBUG=1: the OpenGL driver reported an error or a high-severity message"},
    {Message::FixedFunctionCompileFailed, "FixedFunctionCompileFailed",
     "fixed-function {} shader failed to compile:\n{}\n{}",
     "a generated fixed-function shader was refused; its info log and source follow; the draw fails"},
    {Message::FixedFunctionLinkFailed, "FixedFunctionLinkFailed", "fixed-function program failed to link:\n{}",
     "a generated fixed-function program was refused; its info log follows; the draw fails"},
    {Message::BadPresentChoice, "BadPresentChoice", "PRISM_PRESENT=\"{}\" is not \"cairo\"; ignored",
     "on the desktop, PRISM_PRESENT is set to anything else (empty too); frames are shown the default way"},
    {Message::ShaderProgramFailed, "ShaderProgramFailed", "shader program refused by the GL driver:\n{}",
     "the GLSL translated from a program's shader tokens did not compile or link; the driver's log follows; the draw fails"},
    {Message::PresentWindowSurface, "PresentWindowSurface", "presenting with GL into an EGL window surface",
     "once, at the first frame shown this way: blitted in GL into the client area's X window and swapped"},
    {Message::PresentReadBack, "PresentReadBack", "presenting by reading frames back into a cairo surface",
     "once, at the first frame shown this way: PRISM_PRESENT=cairo, or no window surface can be made"},
    {Message::DisplayLost, "DisplayLost", "lost the connection to the display (DISPLAY={}); exiting",
     "the X server went away or closed the connection while the program ran; the process exits with code 1 at "
     "once, without another call on that connection"},
};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const MessageEntry> Catalogue() { return kCatalogue; }

std::string Format(Message id, std::initializer_list<std::string_view> args) {
  std::string line(kPrefix);
  std::string_view text = kCatalogue[static_cast<size_t>(id)].text;
  const std::string_view* next = args.begin();
  // With the text "GL error {} after {}" and the one argument "0x0500", holes are found at 9 and
  // 18. The first takes the value, the second keeps its braces, and the scan ends at 20, the
  // text's size.
  for (size_t at = 0; at < text.size();) {
    const size_t hole = text.find("{}", at);
    line.append(text.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
    if (hole == std::string_view::npos) break;
    // The value goes into the output while the scan goes on in the catalogue text, so braces
    // inside a value are never taken for a hole.
    if (next != args.end()) line.append(*next++);
    else line.append("{}");
    at = hole + 2;
  }
  return line;
}

void Report(Message id, std::initializer_list<std::string_view> args) {
  const std::string line = Format(id, args) + "\n";
  // Plain fputs, not a printf call, so percent signs in a value are printed as they stand.
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace prism::diag
