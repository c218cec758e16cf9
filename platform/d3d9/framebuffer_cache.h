// The GL framebuffers the device draws into: one per combination of render
// targets 0-3 and depth-stencil surface in use, made on first use, kept, and
// dropped when a GL object they hold is deleted.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <vector>

namespace prism::d3d9 {

// Where a surface's pixels live on the GPU: a renderbuffer, or a level of a
// texture. target 0 means the surface has no GL image (memory only, or none).
struct GLImage {
  GLenum target = 0;  // GL_RENDERBUFFER or GL_TEXTURE_2D
  GLuint name = 0;
  GLint level = 0;
  bool operator==(const GLImage& other) const {
    return target == other.target && name == other.name && level == other.level;
  }
  explicit operator bool() const { return target != 0 && name != 0; }
  // The same GL object (renderbuffers and textures have separate names).
  bool SameObject(const GLImage& other) const {
    return name != 0 && name == other.name && (target == GL_RENDERBUFFER) == (other.target == GL_RENDERBUFFER);
  }
};

inline constexpr int kMaxRenderTargets = 4;

struct FramebufferKey {
  std::array<GLImage, kMaxRenderTargets> colour{};
  GLImage depth{};
  bool depthHasStencil = false;
  bool operator==(const FramebufferKey& other) const {
    return colour == other.colour && depth == other.depth && depthHasStencil == other.depthHasStencil;
  }
};

// Attaches an image to the framebuffer bound at `framebufferTarget` (a null image detaches).
void AttachImage(GLenum framebufferTarget, GLenum attachment, const GLImage& image);

class FramebufferCache {
 public:
  FramebufferCache() = default;
  FramebufferCache(const FramebufferCache&) = delete;
  FramebufferCache& operator=(const FramebufferCache&) = delete;

  // The framebuffer for the combination, made (with its draw buffers) on
  // first use; 0 when GL finds it incomplete. Leaves it bound to GL_FRAMEBUFFER
  // only when it had to be made.
  GLuint Get(const FramebufferKey& key);
  // A GL object (a renderbuffer, or a texture with all its levels) is being
  // deleted: framebuffers that hold it go.
  void DropUsing(const GLImage& image);
  // Deletes every framebuffer (with the device's context current).
  void Clear();
  size_t Size() const { return m_entries.size(); }

 private:
  struct Entry {
    FramebufferKey key;
    GLuint framebuffer;
  };
  std::vector<Entry> m_entries;
};

}  // namespace prism::d3d9
