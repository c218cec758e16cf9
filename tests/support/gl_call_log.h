// The GL calls the layer makes, as a test sees them: while a GLCallLog is
// alive, every GL function the layer uses is counted on its way to the driver
// (libepoxy's function pointers are redirected), with the byte count of each
// buffer upload. glGetError, which the opt-in error check calls after each
// API call, is not counted.
#pragma once

#include <string>
#include <vector>

namespace prism_test {

struct GLCall {
  const char* name;
  long long bytes;  // glBufferSubData / glBufferData: the bytes sent; -1 for other calls
};

class GLCallLog {
 public:
  GLCallLog();   // starts recording (one log at a time)
  ~GLCallLog();  // stops
  GLCallLog(const GLCallLog&) = delete;
  GLCallLog& operator=(const GLCallLog&) = delete;

  const std::vector<GLCall>& Calls() const;
  // The calls' names in order, comma-separated, for failure messages.
  std::string Names() const;
};

}  // namespace prism_test
