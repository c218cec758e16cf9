// ID3DXMesh: the published mesh methods over device vertex and index buffers.
#include "mesh_object.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "buffer.h"
#include "d3d9/com_object.h"
#include "fvf_layout.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

// Implements a mesh whose vertices and indices live in device buffers, while face attributes and
// the attribute table stay in ordinary memory. Cloning, optimising and adjacency copy the mesh
// into a MeshData with Read, work on that copy, and store any new geometry through CreateMesh,
// Init or Write. CreateMesh checks the data and settles the index width before Init makes the
// buffers. The other methods use those buffers without a null check, so Init must have succeeded
// first.
constexpr DWORD kOptimizeFlags = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                                 D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS | D3DXMESHOPT_DONOTSPLIT |
                                 D3DXMESHOPT_DEVICEINDEPENDENT;

// The system memory bit wins when both bits are set, and neither bit means the default pool. The
// caller passes the bits of the buffer concerned, so vertices and indices can sit in different
// pools.
D3DPOOL PoolOf(DWORD options, DWORD systemBit, DWORD managedBit) {
  if (options & systemBit) return D3DPOOL_SYSTEMMEM;
  if (options & managedBit) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

// Translates mesh options to usage flags for the vertex buffer. Pool bits are left to PoolOf.
DWORD VertexUsage(DWORD options) {
  DWORD usage = 0;
  if (options & D3DXMESH_VB_WRITEONLY) usage |= D3DUSAGE_WRITEONLY;
  if (options & D3DXMESH_VB_DYNAMIC) usage |= D3DUSAGE_DYNAMIC;
  if (options & D3DXMESH_VB_SOFTWAREPROCESSING) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
  if (options & D3DXMESH_RTPATCHES) usage |= D3DUSAGE_RTPATCHES;
  if (options & D3DXMESH_NPATCHES) usage |= D3DUSAGE_NPATCHES;
  return usage;
}

// Write-only, dynamic and software processing have their own index buffer bits here, while the
// clipping, point and patch options apply to both buffers.
DWORD IndexUsage(DWORD options) {
  DWORD usage = 0;
  if (options & D3DXMESH_IB_WRITEONLY) usage |= D3DUSAGE_WRITEONLY;
  if (options & D3DXMESH_IB_DYNAMIC) usage |= D3DUSAGE_DYNAMIC;
  if (options & D3DXMESH_IB_SOFTWAREPROCESSING) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
  if (options & D3DXMESH_RTPATCHES) usage |= D3DUSAGE_RTPATCHES;
  if (options & D3DXMESH_NPATCHES) usage |= D3DUSAGE_NPATCHES;
  return usage;
}

// Converts one vertex between FVF layouts: components both have are copied,
// components only the target has are zero.
void ConvertVertex(const BYTE* src, const FvfLayout& from, BYTE* dst, const FvfLayout& to) {
  // Clearing first is what gives zero to components the source lacks, and to the extra floats of
  // wider ones.
  std::memset(dst, 0, to.stride);
  // Position starts at offset 0 in both layouts. Going from 4 floats to 3 copies 12 bytes and
  // drops the last one.
  std::memcpy(dst, src, std::min(from.positionFloats, to.positionFloats) * 4);
  // A negative offset marks a component the layout does not have.
  if (from.normal >= 0 && to.normal >= 0) std::memcpy(dst + to.normal, src + from.normal, 12);
  if (from.diffuse >= 0 && to.diffuse >= 0) std::memcpy(dst + to.diffuse, src + from.diffuse, 4);
  if (from.specular >= 0 && to.specular >= 0) std::memcpy(dst + to.specular, src + from.specular, 4);
  // Texture coordinate sets are paired by index. A 2-float set copied into a 3-float one moves 8
  // bytes and leaves the third float zero.
  for (UINT t = 0; t < to.texCount && t < from.texCount; ++t)
    std::memcpy(dst + to.tex[t], src + from.tex[t], std::min(from.texFloats[t], to.texFloats[t]) * 4);
}

class Mesh final : public d3d9::DeviceChild<ID3DXMesh> {
 public:
  Mesh(IDirect3DDevice9* device, DWORD options, DWORD fvf) : DeviceChild(device), m_options(options), m_fvf(fvf) {
    m_stride = LayoutOf(fvf).stride;
  }

  // Creates the buffers and stores the data.
  HRESULT Init(const MeshData& data) {
    const DWORD faces = data.NumFaces();
    const DWORD vertices = data.NumVertices();
    ComPtr<IDirect3DVertexBuffer9> vb;
    ComPtr<IDirect3DIndexBuffer9> ib;
    const bool wide = (m_options & D3DXMESH_32BIT) != 0;
    HRESULT hr = Device()->CreateVertexBuffer(vertices * m_stride, VertexUsage(m_options), m_fvf,
                                              PoolOf(m_options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED),
                                              vb.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    hr = Device()->CreateIndexBuffer(faces * 3 * (wide ? 4 : 2), IndexUsage(m_options),
                                     wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                     PoolOf(m_options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED),
                                     ib.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    void* p = nullptr;
    if (FAILED(hr = vb->Lock(0, 0, &p, 0))) return hr;
    if (!data.vertices.empty()) std::memcpy(p, data.vertices.data(), data.vertices.size());
    vb->Unlock();
    if (FAILED(hr = ib->Lock(0, 0, &p, 0))) return hr;
    if (wide) {
      std::memcpy(p, data.indices.data(), data.indices.size() * 4);
    } else {
      WORD* out = static_cast<WORD*>(p);
      for (size_t i = 0; i < data.indices.size(); ++i) out[i] = (WORD)data.indices[i];
    }
    ib->Unlock();
    m_vb = std::move(vb);
    m_ib = std::move(ib);
    m_faces = faces;
    m_vertices = vertices;
    m_attributes = data.attributes;
    m_attributes.resize(m_faces, 0);
    m_table = data.attributeTable;
    m_drawRanges.reset();
    return S_OK;
  }

  // Takes a full copy of the mesh, so callers can work without holding a lock. After false the
  // copy may be partly filled and must not be used.
  bool Read(MeshData* data) {
    data->fvf = m_fvf;
    data->stride = m_stride;
    data->vertices.assign((size_t)m_vertices * m_stride, 0);
    data->indices.assign((size_t)m_faces * 3, 0);
    data->attributes = m_attributes;
    data->attributeTable = m_table;
    void* p = nullptr;
    if (FAILED(m_vb->Lock(0, 0, &p, D3DLOCK_READONLY)) || !p) return false;
    std::memcpy(data->vertices.data(), p, data->vertices.size());
    m_vb->Unlock();
    if (FAILED(m_ib->Lock(0, 0, &p, D3DLOCK_READONLY)) || !p) return false;
    if (m_options & D3DXMESH_32BIT) {
      std::memcpy(data->indices.data(), p, data->indices.size() * 4);
    } else {
      const WORD* in = static_cast<const WORD*>(p);
      // Indices are widened to 32 bits, so code working on MeshData need not know the buffer's
      // format.
      for (size_t i = 0; i < data->indices.size(); ++i) data->indices[i] = in[i];
    }
    m_ib->Unlock();
    return true;
  }

  // ID3DXBaseMesh
  STDMETHODIMP DrawSubset(DWORD AttribId) override {
    IDirect3DDevice9* device = Device();
    HRESULT hr = device->SetStreamSource(0, m_vb.Get(), 0, m_stride);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = device->SetIndices(m_ib.Get()))) return hr;
    if (FAILED(hr = device->SetFVF(m_fvf))) return hr;
    // The ranges of the attribute table with this attribute or, without a
    // table, every run of faces with it, found in the ranges sorted by
    // attribute (so a mesh of many subsets costs no scan per subset).
    const std::vector<D3DXATTRIBUTERANGE>& ranges = DrawRanges();
    auto first = std::lower_bound(ranges.begin(), ranges.end(), AttribId,
                                  [](const D3DXATTRIBUTERANGE& r, DWORD id) { return r.AttribId < id; });
    for (auto r = first; r != ranges.end() && r->AttribId == AttribId; ++r) {
      hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r->VertexStart, r->VertexCount, r->FaceStart * 3,
                                        r->FaceCount);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  STDMETHODIMP_(DWORD) GetNumFaces() override { return m_faces; }
  STDMETHODIMP_(DWORD) GetNumVertices() override { return m_vertices; }
  STDMETHODIMP_(DWORD) GetFVF() override { return m_fvf; }
  STDMETHODIMP GetDeclaration(D3DVERTEXELEMENT9 Declaration[MAX_FVF_DECL_SIZE]) override {
    return D3DXDeclaratorFromFVF(m_fvf, Declaration);
  }
  STDMETHODIMP_(DWORD) GetNumBytesPerVertex() override { return m_stride; }
  STDMETHODIMP_(DWORD) GetOptions() override { return m_options; }
  STDMETHODIMP GetDevice(LPDIRECT3DDEVICE9* ppDevice) override { return GetDeviceRef(ppDevice); }

  // Copies the mesh into another vertex format, possibly on another device. Creation options come
  // from the Options argument alone; those of this mesh are not inherited.
  STDMETHODIMP CloneMeshFVF(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE9 pD3DDevice,
                            LPD3DXMESH* ppCloneMesh) override {
    if (!ppCloneMesh) return D3DERR_INVALIDCALL;
    *ppCloneMesh = nullptr;
    if (!pD3DDevice) return D3DERR_INVALIDCALL;
    FvfLayout to = LayoutOf(FVF);
    if (!to.valid) return D3DERR_INVALIDCALL;
    MeshData data;
    if (!Read(&data)) return D3DERR_INVALIDCALL;
    FvfLayout from = LayoutOf(m_fvf);
    MeshData out;
    out.fvf = FVF;
    out.stride = to.stride;
    out.vertices.resize((size_t)m_vertices * to.stride);
    for (DWORD v = 0; v < m_vertices; ++v)
      ConvertVertex(data.Vertex(v), from, &out.vertices[(size_t)v * to.stride], to);
    // Conversion maps vertex v to vertex v, so indices, attributes and table ranges remain valid
    // and are moved over unchanged.
    out.indices = std::move(data.indices);
    out.attributes = std::move(data.attributes);
    out.attributeTable = std::move(data.attributeTable);
    // Optimisation bits are removed because cloning does not reorder anything and they are not
    // creation options.
    return CreateMesh(pD3DDevice, Options & ~kOptimizeFlags, out, ppCloneMesh);
  }
  STDMETHODIMP CloneMesh(DWORD Options, const D3DVERTEXELEMENT9* pDeclaration, LPDIRECT3DDEVICE9 pD3DDevice,
                         LPD3DXMESH* ppCloneMesh) override {
    if (!ppCloneMesh) return D3DERR_INVALIDCALL;
    *ppCloneMesh = nullptr;
    if (!pDeclaration) return D3DERR_INVALIDCALL;
    // Only declarations that an FVF code describes are supported.
    D3DVERTEXELEMENT9 own[MAX_FVF_DECL_SIZE];
    if (FAILED(GetDeclaration(own))) return D3DERR_INVALIDCALL;
    // Compares element by element up to and including the end marker, whose stream is 0xFF, so the
    // caller's array may be shorter than MAX_FVF_DECL_SIZE. What passes is the mesh's own
    // declaration; the first difference gives E_NOTIMPL.
    for (int i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
      if (std::memcmp(&own[i], &pDeclaration[i], sizeof(D3DVERTEXELEMENT9)) != 0) return E_NOTIMPL;
      if (own[i].Stream == 0xFF) break;
    }
    return CloneMeshFVF(Options, m_fvf, pD3DDevice, ppCloneMesh);
  }
  STDMETHODIMP GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB) override {
    if (!ppVB) return D3DERR_INVALIDCALL;
    *ppVB = m_vb.Get();
    // The caller gets its own reference and must release it.
    m_vb->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* ppIB) override {
    if (!ppIB) return D3DERR_INVALIDCALL;
    *ppIB = m_ib.Get();
    m_ib->AddRef();
    return S_OK;
  }
  STDMETHODIMP LockVertexBuffer(DWORD Flags, LPVOID* ppData) override {
    if (!ppData) return D3DERR_INVALIDCALL;
    // Offset and size of 0 lock the entire buffer.
    return m_vb->Lock(0, 0, ppData, Flags);
  }
  STDMETHODIMP UnlockVertexBuffer() override { return m_vb->Unlock(); }
  STDMETHODIMP LockIndexBuffer(DWORD Flags, LPVOID* ppData) override {
    if (!ppData) return D3DERR_INVALIDCALL;
    return m_ib->Lock(0, 0, ppData, Flags);
  }
  STDMETHODIMP UnlockIndexBuffer() override { return m_ib->Unlock(); }
  // Can be called twice: first with a null table to learn the count, then with an array of at
  // least that many entries. The size is only written, not read as a capacity.
  STDMETHODIMP GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) override {
    if (!pAttribTable && !pAttribTableSize) return D3DERR_INVALIDCALL;
    if (pAttribTableSize) *pAttribTableSize = (DWORD)m_table.size();
    if (pAttribTable && !m_table.empty())
      std::memcpy(pAttribTable, m_table.data(), m_table.size() * sizeof(D3DXATTRIBUTERANGE));
    return S_OK;
  }
  STDMETHODIMP ConvertPointRepsToAdjacency(const DWORD* pPRep, DWORD* pAdjacency) override {
    if (!pAdjacency) return D3DERR_INVALIDCALL;
    MeshData data;
    if (!Read(&data)) return D3DERR_INVALIDCALL;
    if (pPRep) {
      // Give every vertex its representative's position, then match by position.
      for (DWORD v = 0; v < m_vertices; ++v) {
        // Checked before use, since the value becomes an offset into the vertex copy.
        if (pPRep[v] >= m_vertices) return D3DERR_INVALIDCALL;
        std::memcpy(&data.vertices[(size_t)v * m_stride], data.Vertex(pPRep[v]), 12);
      }
    }
    // The d3dx9:: prefix is needed because the member of the same name hides the free function.
    // Epsilon can be zero as grouped vertices now share exact coordinates.
    std::vector<DWORD> adjacency = d3dx9::GenerateAdjacency(data, 0.0f);
    std::copy(adjacency.begin(), adjacency.end(), pAdjacency);
    return S_OK;
  }
  STDMETHODIMP ConvertAdjacencyToPointReps(const DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GenerateAdjacency(FLOAT Epsilon, DWORD* pAdjacency) override {
    if (!pAdjacency) return D3DERR_INVALIDCALL;
    MeshData data;
    if (!Read(&data)) return D3DERR_INVALIDCALL;
    std::vector<DWORD> adjacency = d3dx9::GenerateAdjacency(data, Epsilon);
    // The caller's array must have room for three entries per face.
    std::copy(adjacency.begin(), adjacency.end(), pAdjacency);
    return S_OK;
  }
  STDMETHODIMP UpdateSemantics(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) override { return E_NOTIMPL; }

  // ID3DXMesh
  STDMETHODIMP LockAttributeBuffer(DWORD Flags, DWORD** ppData) override {
    if (!ppData) return D3DERR_INVALIDCALL;
    *ppData = m_attributes.data();
    // Written attributes may no longer match the table; draw by scanning.
    if (!(Flags & D3DLOCK_READONLY)) {
      m_table.clear();
      m_drawRanges.reset();
    }
    return S_OK;
  }
  STDMETHODIMP UnlockAttributeBuffer() override {
    m_drawRanges.reset();  // the attributes may have been written
    return S_OK;
  }

  // Optimises a clone and leaves this mesh as it is. On failure the clone is released and the mesh
  // output stays null.
  STDMETHODIMP Optimize(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                        LPD3DXBUFFER* ppVertexRemap, LPD3DXMESH* ppOptMesh) override {
    if (!ppOptMesh) return D3DERR_INVALIDCALL;
    *ppOptMesh = nullptr;
    if (ppVertexRemap) *ppVertexRemap = nullptr;
    ID3DXMesh* copy = nullptr;
    // The flags are split in two: the remaining bits here are creation options for the clone, and
    // the optimisation bits go to OptimizeInplace below.
    HRESULT hr = CloneMeshFVF(Flags & ~kOptimizeFlags, m_fvf, Device(), &copy);
    if (FAILED(hr)) return hr;
    hr = copy->OptimizeInplace(Flags & kOptimizeFlags, pAdjacencyIn, pAdjacencyOut, pFaceRemap, ppVertexRemap);
    if (FAILED(hr)) {
      copy->Release();
      return hr;
    }
    *ppOptMesh = copy;
    return S_OK;
  }

  STDMETHODIMP OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                               LPD3DXBUFFER* ppVertexRemap) override {
    if (ppVertexRemap) *ppVertexRemap = nullptr;
    MeshData data;
    if (!Read(&data)) return D3DERR_INVALIDCALL;
    OptimizeResult result;
    // Works on the copy, so a refusal leaves the buffers unchanged. The adjacency outputs are
    // written later, which lets the caller pass one array as both input and output.
    HRESULT hr = d3dx9::Optimize(data, Flags, pAdjacencyIn, &result);
    if (FAILED(hr)) return hr;
    ID3DXBuffer* remap = nullptr;
    if (ppVertexRemap) {
      // Allocated before the mesh is modified, so running out of memory here does not leave it
      // optimised without a remap to report.
      remap = MakeBuffer(result.vertexRemap.data(), result.vertexRemap.size() * sizeof(DWORD));
      if (!remap) return E_OUTOFMEMORY;
    }
    // Init overwrites m_faces, and the old count is still needed to fill the face remap.
    const DWORD oldFaces = m_faces;
    // Equal counts fit the existing buffers. If 3 faces shrink to 2 because one was degenerate,
    // new buffers are made instead.
    if (data.NumFaces() == m_faces && data.NumVertices() == m_vertices) {
      hr = Write(data);
    } else {
      hr = Init(data);
    }
    if (FAILED(hr)) {
      if (remap) remap->Release();
      return hr;
    }
    if (pAdjacencyOut) std::copy(result.adjacency.begin(), result.adjacency.end(), pAdjacencyOut);
    if (pFaceRemap) {
      std::copy(result.faceRemap.begin(), result.faceRemap.end(), pFaceRemap);
      // The caller's array has one entry per old face. When faces 0 and 2 of three survive, it
      // reads 0, 2, 0xFFFFFFFF.
      std::fill(pFaceRemap + result.faceRemap.size(), pFaceRemap + oldFaces, kNoNeighbour);
    }
    if (ppVertexRemap) *ppVertexRemap = remap;
    return S_OK;
  }

  STDMETHODIMP SetAttributeTable(const D3DXATTRIBUTERANGE* pAttribTable, DWORD cAttribTableSize) override {
    if (!pAttribTable && cAttribTableSize) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < cAttribTableSize; ++i) {
      const D3DXATTRIBUTERANGE& r = pAttribTable[i];
      if (r.FaceStart > m_faces || r.FaceCount > m_faces - r.FaceStart || r.VertexStart > m_vertices ||
          r.VertexCount > m_vertices - r.VertexStart)
        return D3DERR_INVALIDCALL;
    }
    m_table.assign(pAttribTable, pAttribTable + cAttribTableSize);
    m_drawRanges.reset();
    return S_OK;
  }

 private:
  bool HasInterface(REFIID riid) const override { return riid == IID_ID3DXMesh || riid == IID_ID3DXBaseMesh; }

  // Same counts: rewrite the buffers' contents in place.
  HRESULT Write(const MeshData& data) {
    void* p = nullptr;
    HRESULT hr = m_vb->Lock(0, 0, &p, 0);
    if (FAILED(hr)) return hr;
    std::memcpy(p, data.vertices.data(), data.vertices.size());
    m_vb->Unlock();
    if (FAILED(hr = m_ib->Lock(0, 0, &p, 0))) return hr;
    if (m_options & D3DXMESH_32BIT) {
      std::memcpy(p, data.indices.data(), data.indices.size() * 4);
    } else {
      WORD* out = static_cast<WORD*>(p);
      for (size_t i = 0; i < data.indices.size(); ++i) out[i] = (WORD)data.indices[i];
    }
    m_ib->Unlock();
    m_attributes = data.attributes;
    m_table = data.attributeTable;
    m_drawRanges.reset();
    return S_OK;
  }

  // What DrawSubset draws, by attribute: the table's non-empty ranges, or
  // without a table the runs of faces of one attribute; in table or face
  // order within an attribute. Made at the first draw after a change.
  const std::vector<D3DXATTRIBUTERANGE>& DrawRanges() {
    if (m_drawRanges) return *m_drawRanges;
    m_drawRanges.emplace();
    std::vector<D3DXATTRIBUTERANGE>& ranges = *m_drawRanges;
    if (!m_table.empty()) {
      for (const D3DXATTRIBUTERANGE& r : m_table)
        if (r.FaceCount > 0) ranges.push_back(r);
    } else {
      for (DWORD f = 0; f < m_faces;) {
        const DWORD start = f, id = m_attributes[f];
        while (f < m_faces && m_attributes[f] == id) ++f;
        ranges.push_back(D3DXATTRIBUTERANGE{id, start, f - start, 0, m_vertices});
      }
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const D3DXATTRIBUTERANGE& a, const D3DXATTRIBUTERANGE& b) { return a.AttribId < b.AttribId; });
    return ranges;
  }

  DWORD m_options;
  DWORD m_fvf;
  UINT m_stride = 0;
  DWORD m_faces = 0;
  DWORD m_vertices = 0;
  ComPtr<IDirect3DVertexBuffer9> m_vb;
  ComPtr<IDirect3DIndexBuffer9> m_ib;
  std::vector<DWORD> m_attributes;
  std::vector<D3DXATTRIBUTERANGE> m_table;
  std::optional<std::vector<D3DXATTRIBUTERANGE>> m_drawRanges;
};

}  // namespace

HRESULT CreateMesh(IDirect3DDevice9* device, DWORD options, const MeshData& data, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  FvfLayout layout = LayoutOf(data.fvf);
  // The stride has to agree with the FVF because Init sizes the buffer from the FVF's stride but
  // copies as many bytes as the data holds. Empty meshes and indices that name no vertex are
  // refused here too.
  if (!layout.valid || layout.stride != data.stride || data.NumFaces() == 0 || data.NumVertices() == 0 ||
      !IndicesValid(data))
    return D3DERR_INVALIDCALL;
  // 65535 vertices still use 16-bit indices, the highest being 65534; one more vertex switches to
  // 32-bit.
  if (data.NumVertices() > 0xFFFF) options |= D3DXMESH_32BIT;
  Mesh* created = new (std::nothrow) Mesh(device, options, data.fvf);
  if (!created) return E_OUTOFMEMORY;
  HRESULT hr = created->Init(data);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  *mesh = created;
  return S_OK;
}

// Gives false for a null pointer or another implementation of ID3DXMesh, since the cast then
// yields null.
bool ReadMesh(ID3DXMesh* mesh, MeshData* data) {
  Mesh* own = dynamic_cast<Mesh*>(mesh);
  return own && own->Read(data);
}

HRESULT ReplaceMesh(ID3DXMesh* mesh, const MeshData& data) {
  Mesh* own = dynamic_cast<Mesh*>(mesh);
  if (!own || data.fvf != mesh->GetFVF() || data.NumFaces() == 0 || data.NumVertices() == 0 || !IndicesValid(data))
    return D3DERR_INVALIDCALL;
  return own->Init(data);
}

}  // namespace prism::d3dx9

HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh) {
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  prism::d3dx9::FvfLayout layout = prism::d3dx9::LayoutOf(FVF);
  if (!pD3DDevice || !layout.valid || NumFaces == 0 || NumVertices == 0) return D3DERR_INVALIDCALL;
  // Too many vertices for 16-bit indices is an error here, checked before CreateMesh would widen
  // them by itself.
  if (!(Options & D3DXMESH_32BIT) && NumVertices > 0xFFFF) return D3DERR_INVALIDCALL;
  prism::d3dx9::MeshData data;
  data.fvf = FVF;
  data.stride = layout.stride;
  data.vertices.assign((size_t)NumVertices * layout.stride, 0);
  // Zero is a valid index because there is at least one vertex, so the blank mesh passes
  // CreateMesh's check. The caller fills in the real geometry through the lock methods.
  data.indices.assign((size_t)NumFaces * 3, 0);
  data.attributes.assign(NumFaces, 0);
  return prism::d3dx9::CreateMesh(pD3DDevice, Options, data, ppMesh);
}
