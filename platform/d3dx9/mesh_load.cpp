// D3DXLoadMeshFromX: an X file read into one mesh, its materials as
// D3DXMATERIAL records, empty effect instances and the face adjacency.
#include <d3dx9.h>

#include <cstring>
#include <unordered_map>

#include "buffer.h"
#include "d3d9/com_object.h"
#include "file_bytes.h"
#include "mesh_object.h"
#include "xfile_reader.h"

namespace prism::d3dx9 {

// Turns the bytes of an X file, from disk or from memory, into a mesh plus optional adjacency,
// material and effect instance buffers. Both exported functions check their pointers and hand over
// to LoadMesh, which parses the data once and builds each requested buffer before it creates the
// mesh. The caller's outputs are written after the last step that can fail, so a failed load
// leaves them untouched.
static_assert(kMaxInflatedXFileBytes == kMaxReadBytes, "an X file inflates to no more than a loader reads");

namespace {

// D3DXMATERIAL records followed by the texture names they point at, in one
// buffer. Copies of one material (references by name) point at one copy of
// its name, so the buffer grows with the file, not with the references.
ID3DXBuffer* MaterialBuffer(const std::vector<XMaterial>& materials) {
  std::unordered_map<const std::string*, size_t> offsets;  // name -> offset past the records
  size_t namesSize = 0;
  for (const XMaterial& m : materials)
    if (m.textureFilename && offsets.emplace(&*m.textureFilename, namesSize).second)
      namesSize += m.textureFilename->size() + 1;
  ID3DXBuffer* buffer = MakeBuffer(nullptr, materials.size() * sizeof(D3DXMATERIAL) + namesSize);
  if (!buffer) return nullptr;
  BYTE* base = static_cast<BYTE*>(buffer->GetBufferPointer());
  D3DXMATERIAL* records = reinterpret_cast<D3DXMATERIAL*>(base);
  char* names = reinterpret_cast<char*>(base + materials.size() * sizeof(D3DXMATERIAL));
  for (const auto& [name, offset] : offsets) std::memcpy(names + offset, name->c_str(), name->size() + 1);
  for (size_t i = 0; i < materials.size(); ++i) {
    records[i].MatD3D = materials[i].material;
    const SharedName& name = materials[i].textureFilename;
    records[i].pTextureFilename = name ? names + offsets[&*name] : nullptr;
  }
  return buffer;
}

// Makes one record per material, so the same index works in the material and effect instance
// buffers.
ID3DXBuffer* EffectInstanceBuffer(size_t count) {
  // Zeroed records: no effect file and no defaults for any material.
  return MakeBuffer(nullptr, count * sizeof(D3DXEFFECTINSTANCE));
}

HRESULT LoadMesh(const void* data, size_t size, DWORD options, IDirect3DDevice9* device, LPD3DXBUFFER* ppAdjacency,
                 LPD3DXBUFFER* ppMaterials, LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials,
                 LPD3DXMESH* ppMesh) {
  if (!device || !ppMesh) return D3DERR_INVALIDCALL;
  XFileContents contents;
  HRESULT hr = ReadXFile(data, size, &contents);
  if (FAILED(hr)) return hr;

  // These holders release whatever was already built when a later step returns early.
  d3d9::ComPtr<ID3DXBuffer> adjacency, materials, instances;
  if (ppAdjacency) {
    // With an epsilon of zero, faces join only where corner positions coincide. CreateMesh keeps
    // the face order, so the result also fits the finished mesh.
    std::vector<DWORD> adj = GenerateAdjacency(contents.mesh, 0.0f);
    adjacency.Attach(MakeBuffer(adj.data(), adj.size() * sizeof(DWORD)));
    if (!adjacency) return E_OUTOFMEMORY;
  }
  // Without materials the holder stays empty; the caller then receives a null buffer and a count
  // of 0.
  if (ppMaterials && !contents.materials.empty()) {
    materials.Attach(MaterialBuffer(contents.materials));
    if (!materials) return E_OUTOFMEMORY;
  }
  if (ppEffectInstances && !contents.materials.empty()) {
    instances.Attach(EffectInstanceBuffer(contents.materials.size()));
    if (!instances) return E_OUTOFMEMORY;
  }
  ID3DXMesh* mesh = nullptr;
  // The top eight option bits are cleared before creation: 0x01000220 goes in as 0x00000220.
  hr = CreateMesh(device, options & ~0xFF000000u, contents.mesh, &mesh);
  if (FAILED(hr)) return hr;

  *ppMesh = mesh;
  // Detach passes the reference to the caller, who must release the buffer.
  if (ppAdjacency) *ppAdjacency = adjacency.Detach();
  if (ppMaterials) *ppMaterials = materials.Detach();
  if (ppEffectInstances) *ppEffectInstances = instances.Detach();
  if (pNumMaterials) *pNumMaterials = (DWORD)contents.materials.size();
  return S_OK;
}

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, LPDIRECT3DDEVICE9 pD3DDevice,
                                  LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                                  LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh) {
  if (!pFilename || !pD3DDevice || !ppMesh) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  HRESULT hr = prism::d3dx9::ReadFileBytes(pFilename, &bytes, prism::d3dx9::StartsLikeXFile);
  if (FAILED(hr)) return hr;
  return prism::d3dx9::LoadMesh(bytes.data(), bytes.size(), Options, pD3DDevice, ppAdjacency, ppMaterials,
                                ppEffectInstances, pNumMaterials, ppMesh);
}

HRESULT WINAPI D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                         LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXBUFFER* ppAdjacency,
                                         LPD3DXBUFFER* ppMaterials, LPD3DXBUFFER* ppEffectInstances,
                                         DWORD* pNumMaterials, LPD3DXMESH* ppMesh) {
  if (!Memory || !pD3DDevice || !ppMesh) return D3DERR_INVALIDCALL;
  return prism::d3dx9::LoadMesh(Memory, SizeOfMemory, Options, pD3DDevice, ppAdjacency, ppMaterials,
                                ppEffectInstances, pNumMaterials, ppMesh);
}
