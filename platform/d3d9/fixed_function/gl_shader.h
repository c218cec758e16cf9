// Compiling GLSL stages and linking them: shared by the fixed-function
// pipeline and effects.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace prism::d3d9 {

// Compiles a shader of the given GL type in the current context. On failure
// the shader is deleted, log receives the driver's info log and 0 comes back.
GLuint CompileGLShader(GLenum type, const std::string& source, std::string& log);

// Links a program from two compiled stages, which are deleted either way;
// fragOutput, when given, is bound to draw buffer 0 first. On failure the
// program is deleted, log receives the info log and 0 comes back.
GLuint LinkGLProgram(GLuint vertex, GLuint fragment, const char* fragOutput, std::string& log);

// Sets a linked program's own state, once: its uniform block `blockName`
// (when given and the program has it) on binding point `binding`, and sampler
// samplerNames[i] on texture unit i. Leaves the program current.
void BindProgramInterface(GLuint program, const char* blockName, unsigned binding, const char* const* samplerNames,
                          unsigned samplerCount);

// Replaces every whole word `from` of GLSL `text` (not part of a longer
// name) by `to`: for renaming a stage's interface variables.
void ReplaceGlslWord(std::string& text, const std::string& from, const std::string& to);

}  // namespace prism::d3d9
