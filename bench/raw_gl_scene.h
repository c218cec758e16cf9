// RawScene: the viewer's frame drawn with nothing but OpenGL 3.3 core calls:
// the optimised mesh through the effect's GLSL, the light marker and five
// lines of text from the glyph atlas, into a 500 x 375 RGB8 + D16 framebuffer.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "scene_dump.h"

class RawScene {
 public:
  // Needs a current GL 3.3 core context; textures are read from mediaDir.
  bool Init(const SceneDump& dump, const std::string& mediaDir, int width, int height);
  // Draws one frame at application time t (seconds) into the framebuffer.
  void Draw(float t);
  // Reads the frame, rows top first, as 32-bit BGRX.
  void ReadFrame(void* pixels);
  // Blits the frame into the bound window's framebuffer (windowWidth x
  // windowHeight), rows top first, centred with its aspect kept when the sizes
  // differ (black around it), linear filtering when scaled.
  void ShowInWindow(int windowWidth, int windowHeight);

 private:
  bool InitEffect(const SceneDump& dump);
  bool InitMesh(const SceneDump& dump, const std::string& mediaDir);
  bool InitOverlay(const SceneDump& dump);
  void DrawOverlay();
  void AddString(float x, float y, const char* text);

  int m_width = 0, m_height = 0;
  GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
  GLuint m_effect = 0, m_globals = 0;
  GLint m_offWVP = -1, m_offLight = -1, m_offShift = -1;
  GLint m_blockSize = 0;
  bool m_wvpRowMajor = false;
  GLint m_wvpMatrixStride = 16;
  std::vector<unsigned char> m_block;
  GLuint m_meshVao = 0, m_meshVbo = 0, m_meshIbo = 0;
  GLenum m_indexType = GL_UNSIGNED_SHORT;
  size_t m_indexSize = 2;
  struct Subset {
    GLsizei first, count;
    GLuint texture;
  };
  std::vector<Subset> m_subsets;
  GLuint m_flat = 0, m_textured = 0;
  GLint m_flatViewport = -1, m_texViewport = -1;
  GLuint m_markerVao = 0, m_markerVbo = 0;
  GLuint m_textVao = 0, m_textVbo = 0, m_atlas = 0;
  SceneDump m_font;  // glyph metrics only (the mesh data is not kept)
  struct TextVertex {
    float x, y, z;
    unsigned colour;
    float u, v;
  };
  std::vector<TextVertex> m_text;
  std::vector<GLint> m_textStarts;
};
