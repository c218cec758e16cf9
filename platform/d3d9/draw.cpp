// The draw calls: vertex input from GL buffers or the streaming buffers of the
// UP calls, bound by semantic, then one GL draw with the state applied.
#include "buffer.h"
#include "effect_hooks.h"
#include "gl_driver.h"
#include "pipeline.h"
#include "pipeline_impl.h"
#include "resource_gl.h"
#include "vertex_layout_declaration.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace prism::d3d9 {

namespace {

// The device's draw calls check their arguments, turn each vertex stream the layout uses into a GL
// buffer, stride and offset, and end in PipelineImpl::Draw, which applies the state and issues one
// GL draw. DrawPrimitive and DrawIndexedPrimitive read bound buffers through GLBufferOf; the UP
// calls first copy the caller's memory into vertexStream and indexStream. PipelineImpl records
// what it last sent to GL, so repeated state is skipped, and ForgetGLState drops that record.
// InitGL must come first: without glReady, draws return D3DERR_INVALIDCALL.
constexpr size_t kVertexStreamSize = 4u << 20;
// Both sizes are only starting capacities, 4 MiB and 1 MiB: StreamBuffer::Append enlarges the
// buffer when one request exceeds it.
constexpr size_t kIndexStreamSize = 1u << 20;

// The device's MaxPrimitiveCount; larger counts are refused before the vertex
// count could overflow.
constexpr UINT kMaxPrimitiveCount = 0x00FFFFFF;

// Gives the GL mode and the number of vertices, or of indices in an indexed draw. Ten triangles
// take 30 as a list but 12 as a strip or fan. The largest product, 0x00FFFFFF * 3 = 50331645, fits
// both UINT and GLsizei. A count of 0 succeeds yet still gives 1 or 2 vertices for strips and
// fans, so callers must handle it themselves. On false the outputs are not set.
bool Primitives(D3DPRIMITIVETYPE type, UINT count, GLenum& mode, UINT& vertices) {
  if (count > kMaxPrimitiveCount) return false;
  switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; vertices = count; return true;
    case D3DPT_LINELIST: mode = GL_LINES; vertices = count * 2; return true;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; vertices = count + 1; return true;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; vertices = count * 3; return true;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; vertices = count + 2; return true;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertices = count + 2; return true;
    default: return false;
  }
}

// The bytes vertices first .. first + count - 1 of a stream read, from begin
// to just before end.
struct ByteRange {
  UINT begin = 0, end = 0;
};

// Those bytes, or nothing when they do not lie inside the stream's buffer of
// `size` bytes; `extent` is what one vertex reads from the stream.
std::optional<ByteRange> VertexBytes(UINT extent, const StreamBinding& binding, UINT size, uint64_t first,
                                     uint64_t count) {
  if (count == 0) return ByteRange{};
  const uint64_t from = binding.offset + first * binding.stride;
  const uint64_t to = binding.offset + (first + count - 1) * binding.stride + extent;
  if (to > size) return std::nullopt;
  return ByteRange{static_cast<UINT>(from), static_cast<UINT>(to)};
}

// Where a stream's contents start in its GL buffer (they move on a discard of
// a dynamic buffer). The one stream of a draw whose contents start at a whole
// number of vertices is reached by vertex number, so its attribute pointers
// stay put and GL keeps its vertex arrays as they are; otherwise the start
// goes into the stream's offset.
void PlaceContents(const VertexLayout& layout, size_t contents, StreamSource& stream, UINT& vertexShift) {
  // Clearing the lowest set bit leaves 0 when at most one stream is used. A draw has a single
  // vertex shift for all its streams, so it cannot serve several with different strides or starts.
  const bool oneStream = (layout.streamMask & (layout.streamMask - 1)) == 0;
  // Contents at byte 6400 with stride 32 give a shift of 200 vertices and leave the offset alone.
  // The stride test also keeps a repeated vertex (stride 0) from dividing by zero.
  if (oneStream && stream.stride > 0 && contents % stream.stride == 0)
    vertexShift = static_cast<UINT>(contents / stream.stride);
  else
    stream.offset += contents;
}

// The instances an indexed draw makes: the count of the stream marked
// D3DSTREAMSOURCE_INDEXEDDATA, when another stream of the layout carries
// instance data; 0 when the draw is not instanced.
UINT InstanceCount(const VertexLayout& layout, const StreamBinding* streams) {
  UINT instances = 0;
  bool instanceData = false;
  for (DWORD mask = layout.streamMask; mask; mask &= mask - 1) {
    const UINT frequency = streams[__builtin_ctz(mask)].frequency;
    if (frequency & D3DSTREAMSOURCE_INDEXEDDATA) instances = frequency & ~D3DSTREAMSOURCE_INDEXEDDATA;
    if (frequency & D3DSTREAMSOURCE_INSTANCEDATA) instanceData = true;
  }
  return instanceData ? instances : 0;
}

}  // namespace

// Allocates storage without contents and leaves the buffer bound to its target. For an index
// stream that binding is stored in the current vertex array, so one must be bound first.
void StreamBuffer::Init(unsigned target, size_t capacity) {
  m_target = target;
  m_capacity = capacity;
  m_cursor = 0;
  glGenBuffers(1, &m_name);
  glBindBuffer(target, m_name);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

// Clearing the name makes a second call do nothing; Init resets the capacity and cursor.
void StreamBuffer::ReleaseGL() {
  if (m_name) glDeleteBuffers(1, &m_name);
  m_name = 0;
}

// Copies data behind the previous append and returns its byte offset, a multiple of alignment. The
// buffer's name never changes here, even when its storage is replaced, so recorded attribute
// pointers stay usable.
size_t StreamBuffer::Append(const void* data, size_t size, size_t alignment) {
  glBindBuffer(m_target, m_name);
  // Rounds up by division because an alignment may be a vertex stride that is no power of two:
  // cursor 100 with alignment 12 gives 108. The alignment must not be 0.
  size_t offset = (m_cursor + alignment - 1) / alignment * alignment;
  if (offset + size > m_capacity) {
    // Orphan the storage: draws still reading the old one keep it.
    if (size > m_capacity) m_capacity = size;
    glBufferData(m_target, static_cast<GLsizeiptr>(m_capacity), nullptr, GL_STREAM_DRAW);
    // The new storage is empty, and 0 is a multiple of every alignment.
    offset = 0;
  }
  // Append only: no draw reads these bytes yet.
  WriteUnread(m_target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
  // The cursor only moves forward until the storage is replaced; the unread write above depends on
  // this.
  m_cursor = offset + size;
  return offset;
}

// Needs a current GL context. Repeated calls return at once, and a call after ReleaseGL creates
// everything again.
void PipelineImpl::InitGL() {
  if (glReady) return;
  glGenVertexArrays(1, &vao);
  glGenSamplers(kPixelSamplerCount, samplers);
  // Bound before indexStream.Init, whose GL_ELEMENT_ARRAY_BUFFER binding belongs to the bound
  // vertex array.
  glBindVertexArray(vao);
  vertexStream.Init(GL_ARRAY_BUFFER, kVertexStreamSize);
  indexStream.Init(GL_ELEMENT_ARRAY_BUFFER, kIndexStreamSize);
  clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  anisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
               epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
  // The limit is queried only where the feature exists; elsewhere the query would raise a GL
  // error.
  if (anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
  glReady = true;
  // New GL objects hold none of the recorded state, so the first draw has to send it.
  ForgetGLState();
  CheckGL("Pipeline::InitGL");
}

void PipelineImpl::ReleaseGL() {
  if (!glReady) return;
  programs.ReleaseGL();
  constants.ReleaseGL();
  shaderPrograms.ReleaseGL();
  programOverride = effectOverride;
  vertexStream.ReleaseGL();
  indexStream.ReleaseGL();
  glDeleteSamplers(kPixelSamplerCount, samplers);
  glDeleteVertexArrays(1, &vao);
  vao = 0;
  std::memset(samplers, 0, sizeof samplers);
  keyValid = false;
  glReady = false;
  glKnown = false;
}

void PipelineImpl::ForgetGLState() {
  glKnown = false;
  framebufferKnown = false;
  clearTouchedRaster = false;
  for (bool& known : samplerKnown) known = false;
  // No GL name is ~0u: every unit's binding is issued again when next used.
  for (unsigned& texture : boundTextures) texture = ~0u;
  for (unsigned& sampler : boundSamplers) sampler = ~0u;
  activeTextureUnit = -1;
  attribsKnown = false;
  constants.ForgetBindings();
  Changed(kDirtyAll);
}

void PipelineImpl::BindFramebuffer(unsigned fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  boundFramebuffer = fbo;
  framebufferKnown = true;
}

const VertexLayout* PipelineImpl::CurrentLayout() {
  const VertexLayout* layout = nullptr;
  if (state.declaration) {
    VertexDeclaration* declaration = AsVertexDeclaration(state.declaration);
    layout = declaration ? &declaration->Layout() : nullptr;
  } else {
    if (!fvfLayoutValid || fvfLayoutCode != state.fvf) {
      fvfLayoutCode = state.fvf;
      fvfLayoutValid = true;
      if (!LayoutFromFVF(state.fvf, fvfLayout)) fvfLayout = VertexLayout();
    }
    layout = fvfLayout.count ? &fvfLayout : nullptr;
  }
  if (layout && (dirty & kDirtyAttribs)) {
    // What one vertex reads from each stream: the end of its last element there.
    for (UINT& extent : streamExtent) extent = 0;
    for (int i = 0; i < layout->count; ++i) {
      const VertexAttribute& a = layout->attributes[i];
      streamExtent[a.stream] = std::max<UINT>(streamExtent[a.stream], a.offset + DeclTypeSize(a.type));
    }
  }
  return layout;
}

void PipelineImpl::ResolveStream(int stream) {
  auto& r = resolvedStreams[stream];
  r.bound = state.streams[stream].buffer;
  r.object = dynamic_cast<VertexBuffer*>(r.bound);
  D3DVERTEXBUFFER_DESC desc = {};
  r.size = r.object && SUCCEEDED(r.object->GetDesc(&desc)) ? desc.Size : 0;
}

void PipelineImpl::ResolveIndices() {
  auto& r = resolvedIndices;
  r.bound = state.indices;
  r.object = dynamic_cast<IndexBuffer*>(r.bound);
  D3DINDEXBUFFER_DESC desc = {};
  r.size = r.object && SUCCEEDED(r.object->GetDesc(&desc)) ? desc.Size : 0;
  r.format = r.object ? r.object->Format() : D3DFMT_UNKNOWN;
}

void PipelineImpl::ForgetResolvedBuffers() {
  for (auto& r : resolvedStreams) r = {};
  resolvedIndices = {};
}

void PipelineImpl::BindAttributes(const VertexLayout& layout, const StreamSource* streams) {
  if (attribsKnown && !(dirty & kDirtyAttribs) && attribLayout == &layout && attribProgram == programOverride) {
    bool same = true;
    for (DWORD mask = layout.streamMask; mask && same; mask &= mask - 1) {
      const int i = __builtin_ctz(mask);
      same = streams[i] == attribStreams[i];
    }
    if (same) return;
  }
  attribLayout = &layout;
  attribProgram = programOverride;
  for (DWORD mask = layout.streamMask; mask; mask &= mask - 1) attribStreams[__builtin_ctz(mask)] = streams[__builtin_ctz(mask)];
  uint32_t wanted = 0;
  unsigned boundBuffer = ~0u;
  for (int i = 0; i < layout.count; ++i) {
    const VertexAttribute& a = layout.attributes[i];
    int location = -1;
    if (programOverride && (programOverride->program || programOverride->vertexSource)) {
      if (a.usage < kUsageCount && a.usageIndex < kUsageIndexCount)
        location = programOverride->location[a.usage][a.usageIndex];
    } else {
      location = FixedFunctionLocation(a.usage, a.usageIndex);
    }
    if (location < 0 || location >= kMaxAttribs || (wanted & (1u << location))) continue;
    GLAttribFormat format;
    if (!GLAttribFormatOf(a.type, format)) continue;
    const StreamSource& source = streams[a.stream];
    // A Direct3D stride of 0 repeats one vertex; GL's 0 means tightly packed,
    // so such an attribute advances per instance instead (one instance drawn,
    // or so many that it never advances). Instance data advances every
    // `divisor` instances.
    const uint32_t bit = 1u << location;
    const GLuint divisor = source.stride == 0 ? 0x7FFFFFFFu : source.divisor;
    if (!attribsKnown || attribDivisors[location] != divisor) {
      glVertexAttribDivisor(static_cast<GLuint>(location), divisor);
      attribDivisors[location] = divisor;
    }
    // The VAO keeps each pointer; one given again unchanged would only make GL
    // check its vertex arrays again.
    const AttribPointer pointer{source.buffer, format.size,   format.type,
                                format.normalized, source.stride, source.offset + a.offset};
    if (!attribsKnown || !(attribPointers[location] == pointer)) {
      if (source.buffer != boundBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, source.buffer);
        boundBuffer = source.buffer;
      }
      glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type,
                            format.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(source.stride),
                            reinterpret_cast<const void*>(pointer.offset));
      attribPointers[location] = pointer;
    }
    wanted |= bit;
  }
  const uint32_t changed = attribsKnown ? wanted ^ enabledAttribs : (1u << kMaxAttribs) - 1;
  for (GLuint location = 0; location < kMaxAttribs; ++location) {
    if (!(changed & (1u << location))) continue;
    if (wanted & (1u << location))
      glEnableVertexAttribArray(location);
    else
      glDisableVertexAttribArray(location);
  }
  enabledAttribs = wanted;
  attribsKnown = true;
}

HRESULT PipelineImpl::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, unsigned mode, UINT vertexCount,
                           const StreamSource* streams, const VertexLayout& layout, bool indexed,
                           unsigned indexBuffer, unsigned indexType, size_t indexOffset, INT baseVertex,
                           UINT firstVertex, UINT instances) {
  if (!glKnown) {
    glBindVertexArray(vao);
    boundIndexBuffer = 0;
    // Direct3D's conventions (see pipeline.h): upper-left origin, depth 0..1,
    // clockwise front faces as seen in the render target.
    if (clipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(clipControl ? GL_CW : GL_CCW);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  }
  if (!PrepareShaders() || !BindProgram(layout)) return D3DERR_INVALIDCALL;
  if (!glKnown || (dirty & kDirtyRaster)) ApplyRasterState();
  ApplyViewport(layout.pretransformed);
  BindTextures(programOverride ? kStageCount : key.stageCount);
  BindAttributes(layout, streams);
  glKnown = true;
  dirty &= ~(kDirtyRaster | kDirtyUniforms | kDirtyAttribs);

  if (indexed) {
    if (boundIndexBuffer != indexBuffer) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
      boundIndexBuffer = indexBuffer;
    }
    if (instances > 0)
      glDrawElementsInstancedBaseVertex(mode, static_cast<GLsizei>(vertexCount), indexType,
                                        reinterpret_cast<const void*>(indexOffset), static_cast<GLsizei>(instances),
                                        baseVertex);
    else
      glDrawElementsBaseVertex(mode, static_cast<GLsizei>(vertexCount), indexType,
                               reinterpret_cast<const void*>(indexOffset), baseVertex);
  } else {
    glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
  }
  ++counters.drawCalls;
  counters.primitives += primitiveCount;
  counters.lastPrimitiveCount = primitiveCount;
  counters.lastPrimitiveType = type;
  return D3D_OK;
}

// The draw calls of the device.

HRESULT Pipeline::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  PipelineImpl& p = *m_impl;
  GLenum mode;
  UINT vertexCount;
  if (!p.glReady || !Primitives(PrimitiveType, PrimitiveCount, mode, vertexCount)) return D3DERR_INVALIDCALL;
  const VertexLayout* layout = p.CurrentLayout();
  if (!layout) return D3DERR_INVALIDCALL;
  if (PrimitiveCount == 0) return D3D_OK;
  StreamSource streams[kStreamCount];  // only the layout's streams are read
  UINT vertexShift = 0;
  for (DWORD mask = layout->streamMask; mask; mask &= mask - 1) {
    const int i = __builtin_ctz(mask);
    const StreamBinding& binding = p.state.streams[i];
    UINT size = 0;
    VertexBuffer* buffer = p.BoundVertexBuffer(i, &size);
    if (!buffer) return D3DERR_INVALIDCALL;
    const std::optional<ByteRange> bytes = VertexBytes(p.streamExtent[i], binding, size, StartVertex, vertexCount);
    if (!bytes) return D3DERR_INVALIDCALL;
    size_t contents = 0;
    streams[i] = {buffer->GLNameForDraw(bytes->begin, bytes->end, &contents, binding.stride), binding.offset,
                  binding.stride};
    if (!streams[i].buffer) return D3DERR_INVALIDCALL;
    PlaceContents(*layout, contents, streams[i], vertexShift);
  }
  return p.Draw(PrimitiveType, PrimitiveCount, mode, vertexCount, streams, *layout, false, 0, 0, 0, 0, StartVertex + vertexShift);
}

HRESULT Pipeline::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                       UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                       UINT primCount) {
  PipelineImpl& p = *m_impl;
  GLenum mode;
  UINT indexCount;
  if (!p.glReady || !Primitives(PrimitiveType, primCount, mode, indexCount)) return D3DERR_INVALIDCALL;
  const VertexLayout* layout = p.CurrentLayout();
  if (!layout || !p.state.indices) return D3DERR_INVALIDCALL;
  if (primCount == 0) return D3D_OK;
  UINT indexBytes = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  IndexBuffer* indices = p.IndexBufferBound(&indexBytes, &format);
  const UINT indexSize = format == D3DFMT_INDEX32 ? 4 : 2;
  if (!indices || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  if ((uint64_t(startIndex) + indexCount) * indexSize > indexBytes) return D3DERR_INVALIDCALL;
  // Instancing: the indexed-data stream's frequency counts the instances (0:
  // not instanced); instance-data streams advance every so many instances.
  const UINT instances = InstanceCount(*layout, p.state.streams);
  StreamSource streams[kStreamCount];  // only the layout's streams are read
  UINT vertexShift = 0;
  for (DWORD mask = layout->streamMask; mask; mask &= mask - 1) {
    const int i = __builtin_ctz(mask);
    const StreamBinding& binding = p.state.streams[i];
    UINT size = 0;
    VertexBuffer* buffer = p.BoundVertexBuffer(i, &size);
    if (!buffer) return D3DERR_INVALIDCALL;
    const UINT divisor = instances && (binding.frequency & D3DSTREAMSOURCE_INSTANCEDATA)
                             ? binding.frequency & ~D3DSTREAMSOURCE_INSTANCEDATA
                             : 0;
    if (divisor) {
      // Instance data: one element per `divisor` instances, from the stream's start.
      if (!VertexBytes(p.streamExtent[i], binding, size, 0, (instances + divisor - 1) / divisor))
        return D3DERR_INVALIDCALL;
    } else {
      // The vertices the indices may reach, as the caller declared them; the
      // whole buffer is brought up to date, as indices may reach further.
      const int64_t first = int64_t(BaseVertexIndex) + MinVertexIndex;
      if (first < 0 || !VertexBytes(p.streamExtent[i], binding, size, uint64_t(first), NumVertices))
        return D3DERR_INVALIDCALL;
    }
    size_t contents = 0;
    streams[i] = {buffer->GLNameForDraw(0, ~0u, &contents, binding.stride), binding.offset, binding.stride, divisor};
    if (!streams[i].buffer) return D3DERR_INVALIDCALL;
    PlaceContents(*layout, contents, streams[i], vertexShift);
  }
  size_t indexContents = 0;
  const unsigned indexBuffer = indices->GLNameForDraw(
      startIndex * indexSize, static_cast<UINT>((uint64_t(startIndex) + indexCount) * indexSize), &indexContents,
      indexSize);
  if (!indexBuffer) return D3DERR_INVALIDCALL;
  return p.Draw(PrimitiveType, primCount, mode, indexCount, streams, *layout, true, indexBuffer,
                indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indexContents + size_t(startIndex) * indexSize,
                BaseVertexIndex + static_cast<INT>(vertexShift), 0, instances);
}

HRESULT Pipeline::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  PipelineImpl& p = *m_impl;
  GLenum mode;
  UINT vertexCount;
  if (!p.glReady || !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
      !Primitives(PrimitiveType, PrimitiveCount, mode, vertexCount))
    return D3DERR_INVALIDCALL;
  const VertexLayout* layout = p.CurrentLayout();
  if (!layout || layout->streamMask != 1) return D3DERR_INVALIDCALL;
  if (PrimitiveCount == 0) return D3D_OK;
  if (!p.glKnown) glBindVertexArray(p.vao);
  const size_t size = size_t(vertexCount) * VertexStreamZeroStride;
  const size_t offset = p.vertexStream.Append(pVertexStreamZeroData, size, VertexStreamZeroStride);
  // The vertices start at a whole vertex of the stream (Append aligns them).
  StreamSource streams[kStreamCount];
  streams[0] = {p.vertexStream.Name(), 0, VertexStreamZeroStride};
  HRESULT hr = p.Draw(PrimitiveType, PrimitiveCount, mode, vertexCount, streams, *layout, false, 0, 0, 0, 0,
                      static_cast<UINT>(offset / VertexStreamZeroStride));
  // The published side effect: stream 0 is unset after a UP draw.
  p.state.streams[0] = StreamBinding();
  return hr;
}

HRESULT Pipeline::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                         UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                         D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                         UINT VertexStreamZeroStride) {
  PipelineImpl& p = *m_impl;
  GLenum mode;
  UINT indexCount;
  if (!p.glReady || !pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
      NumVertices == 0 || !Primitives(PrimitiveType, PrimitiveCount, mode, indexCount) ||
      (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  const VertexLayout* layout = p.CurrentLayout();
  if (!layout || layout->streamMask != 1) return D3DERR_INVALIDCALL;
  if (PrimitiveCount == 0) return D3D_OK;
  if (!p.glKnown) glBindVertexArray(p.vao);
  // Only the vertices the indices may reach are copied; the base vertex
  // shifts the indices back onto them.
  const size_t stride = VertexStreamZeroStride;
  const auto* vertices = static_cast<const unsigned char*>(pVertexStreamZeroData) + MinVertexIndex * stride;
  const size_t vertexOffset = p.vertexStream.Append(vertices, NumVertices * stride, stride);
  const UINT indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
  const size_t indexOffset = p.indexStream.Append(pIndexData, size_t(indexCount) * indexSize, indexSize);
  p.boundIndexBuffer = p.indexStream.Name();  // Append bound it to the vertex array
  StreamSource streams[kStreamCount];
  streams[0] = {p.vertexStream.Name(), 0, VertexStreamZeroStride};
  const INT firstVertex = static_cast<INT>(vertexOffset / stride);
  HRESULT hr = p.Draw(PrimitiveType, PrimitiveCount, mode, indexCount, streams, *layout, true, p.indexStream.Name(),
                      indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indexOffset,
                      firstVertex - static_cast<INT>(MinVertexIndex), 0);
  p.state.streams[0] = StreamBinding();
  p.state.indices = nullptr;
  return hr;
}

}  // namespace prism::d3d9
