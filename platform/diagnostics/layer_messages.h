// The layer's own diagnostics on standard error, in one catalogue: one prefix
// ("prism: "), one style (the value at fault quoted, then what the layer does
// about it after a semicolon). Headless message boxes and OutputDebugStringA
// also write to standard error; that is their published behaviour, not the
// layer's voice, so they are not listed here.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace prism::diag {

enum class Message {
  NoDisplay,
  UnknownPlatform,
  BadFrameCount,
  BadKeyEntry,
  CaptureNotWritten,
  BadGLDebugValue,
  GLError,
  GLDriverMessage,
  FixedFunctionCompileFailed,
  FixedFunctionLinkFailed,
  BadPresentChoice,
  ShaderProgramFailed,
  PresentWindowSurface,
  PresentReadBack,
  DisplayLost,
};

struct MessageEntry {
  Message id;
  const char* name;     // the enumerator's name, as the README lists it
  const char* text;     // after the prefix; each "{}" takes the next argument
  const char* meaning;  // when it is printed and what follows
};

inline constexpr std::string_view kPrefix = "prism: ";

// Every message, in the order of the enumeration.
std::span<const MessageEntry> Catalogue();

// The line as printed: the prefix and the text with the arguments in place of
// its "{}" in order (a missing argument leaves "{}"; extra arguments are dropped).
std::string Format(Message id, std::initializer_list<std::string_view> args = {});

// Writes Format(id, args) and a newline to standard error, flushed.
void Report(Message id, std::initializer_list<std::string_view> args = {});

}  // namespace prism::diag
