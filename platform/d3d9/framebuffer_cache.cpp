// Framebuffers per render-target combination (see framebuffer_cache.h).
#include "d3d9/framebuffer_cache.h"

#include <algorithm>

namespace prism::d3d9 {

void AttachImage(GLenum framebufferTarget, GLenum attachment, const GLImage& image) {
  if (image.target == GL_RENDERBUFFER)
    glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, image.name);
  else if (image.target != 0)
    glFramebufferTexture2D(framebufferTarget, attachment, image.target, image.name, image.level);
  else
    glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, 0);
}

GLuint FramebufferCache::Get(const FramebufferKey& key) {
  for (const Entry& entry : m_entries)
    if (entry.key == key) return entry.framebuffer;
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLenum drawBuffers[kMaxRenderTargets];
  int count = 0;
  for (int i = 0; i < kMaxRenderTargets; ++i) {
    const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    if (key.colour[i]) {
      AttachImage(GL_FRAMEBUFFER, attachment, key.colour[i]);
      drawBuffers[i] = attachment;
      count = i + 1;
    } else {
      drawBuffers[i] = GL_NONE;
    }
  }
  if (key.depth)
    AttachImage(GL_FRAMEBUFFER, key.depthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, key.depth);
  glDrawBuffers(std::max(count, 1), drawBuffers);
  if (count == 0) glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  m_entries.push_back({key, framebuffer});
  return framebuffer;
}

void FramebufferCache::DropUsing(const GLImage& object) {
  if (!object) return;
  auto uses = [&object](const Entry& entry) {
    if (entry.key.depth.SameObject(object)) return true;
    for (const GLImage& image : entry.key.colour)
      if (image.SameObject(object)) return true;
    return false;
  };
  for (const Entry& entry : m_entries)
    if (uses(entry)) glDeleteFramebuffers(1, &entry.framebuffer);
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), uses), m_entries.end());
}

void FramebufferCache::Clear() {
  for (const Entry& entry : m_entries) glDeleteFramebuffers(1, &entry.framebuffer);
  m_entries.clear();
}

}  // namespace prism::d3d9
