// GLSL stages compiled and linked, the info log kept when the driver refuses them.
#include "gl_shader.h"

#include "program_override.h"

#include <cctype>
#include <vector>

namespace prism::d3d9 {

// Takes GLSL text to a linked GL program in the current context. LinkEffectProgram runs the whole
// path: it compiles both stages, hands the two shader names to LinkGLProgram, which deletes them,
// then lets BindProgramInterface fix block bindings and sampler units. Failure travels back as a
// zero name with the driver's text in log, and LinkEffectProgram puts the failing step in front of
// that text. ReplaceGlslWord stands apart and edits source text without touching GL.
GLuint CompileGLShader(GLenum type, const std::string& source, std::string& log) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[4096] = {};
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkGLProgram(GLuint vertex, GLuint fragment, const char* fragOutput, std::string& log) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // An output binding takes effect only at the next link, so it has to come before glLinkProgram.
  if (fragOutput) glBindFragDataLocation(program, 0, fragOutput);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion and frees it along with the program, so deleting
  // here is right for both outcomes of the link.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[4096] = {};
    glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void BindProgramInterface(GLuint program, const char* blockName, unsigned binding, const char* const* samplerNames,
                          unsigned samplerCount) {
  if (blockName) {
    const GLuint index = glGetUniformBlockIndex(program, blockName);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
  }
  // The device caches which program is current: leave it as it was.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(program);
  for (unsigned i = 0; i < samplerCount; ++i) {
    const GLint at = glGetUniformLocation(program, samplerNames[i]);
    if (at >= 0) glUniform1i(at, static_cast<GLint>(i));
  }
  glUseProgram(static_cast<GLuint>(current));
}

unsigned NewProgramSourceId() {
  static unsigned last = 0;
  return ++last;
}

bool LinkEffectProgram(const std::string& vertexSource, const std::string& pixelSource, const char* vertexBlock,
                       const char* pixelBlock, const char* const* samplerNames, unsigned samplerCount,
                       const char* positionFixupName, ProgramOverride& program, std::string& log) {
  const GLuint v = CompileGLShader(GL_VERTEX_SHADER, vertexSource, log);
  if (!v) {
    log = "vertex shader: " + log;
    return false;
  }
  const GLuint f = CompileGLShader(GL_FRAGMENT_SHADER, pixelSource, log);
  if (!f) {
    // Only this path deletes the vertex shader itself, because LinkGLProgram has not yet taken it
    // over.
    glDeleteShader(v);
    log = "pixel shader: " + log;
    return false;
  }
  const GLuint linked = LinkGLProgram(v, f, nullptr, log);
  if (!linked) {
    log = "link: " + log;
    return false;
  }
  BindProgramInterface(linked, vertexBlock, kEffectConstantBinding[0], nullptr, 0);
  BindProgramInterface(linked, pixelBlock, kEffectConstantBinding[1], samplerNames, samplerCount);
  // The override is written only after a successful link, so a refusal leaves the caller's values
  // as they were.
  program.program = linked;
  program.positionFixup = positionFixupName ? glGetUniformLocation(linked, positionFixupName) : -1;
  return true;
}

void ReplaceGlslWord(std::string& text, const std::string& from, const std::string& to) {
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    const bool starts = at == 0 || !isWord(text[at - 1]);
    const bool ends = at + from.size() >= text.size() || !isWord(text[at + from.size()]);
    if (starts && ends) {
      text.replace(at, from.size(), to);
      // The search resumes after the inserted text, so renaming pos to v.pos does not find the new
      // pos again and loop.
      at += to.size();
    } else {
      at += from.size();
    }
  }
}

}  // namespace prism::d3d9
