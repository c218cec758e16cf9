// D3DX 9 mesh subset: ID3DXBaseMesh/ID3DXMesh, materials, attribute ranges,
// mesh and optimisation flags, and loading a mesh from an X file.
#pragma once

#include <d3d9.h>

#include "core.h"
#include "math.h"

// Mesh options (creation and clone).
enum _D3DXMESH {
  // Selects DWORD indices. Without this bit a mesh uses WORD indices, which cannot address a
  // vertex above 65535, and code that locks the index buffer must pick its pointer type to match.
  D3DXMESH_32BIT = 0x001,
  D3DXMESH_DONOTCLIP = 0x002,
  D3DXMESH_POINTS = 0x004,
  D3DXMESH_RTPATCHES = 0x008,
  D3DXMESH_NPATCHES = 0x4000,
  D3DXMESH_VB_SYSTEMMEM = 0x010,
  D3DXMESH_VB_MANAGED = 0x020,
  D3DXMESH_VB_WRITEONLY = 0x040,
  D3DXMESH_VB_DYNAMIC = 0x080,
  D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000,
  D3DXMESH_IB_SYSTEMMEM = 0x100,
  D3DXMESH_IB_MANAGED = 0x200,
  D3DXMESH_IB_WRITEONLY = 0x400,
  D3DXMESH_IB_DYNAMIC = 0x800,
  D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000,
  // Meaningful when cloning: the clone uses the source's vertex buffer, so vertex edits made
  // through one mesh show up in the other.
  D3DXMESH_VB_SHARE = 0x1000,
  D3DXMESH_USEHWONLY = 0x2000,
  // The combined options are the OR of the matching vertex and index buffer bits, here 0x010 |
  // 0x100 = 0x110. To test for one, compare the masked value with the whole constant, since a
  // non-zero AND may mean that a single buffer has the option.
  D3DXMESH_SYSTEMMEM = 0x110,
  D3DXMESH_MANAGED = 0x220,
  D3DXMESH_WRITEONLY = 0x440,
  D3DXMESH_DYNAMIC = 0x880,
  D3DXMESH_SOFTWAREPROCESSING = 0x18000,
};

// Optimisation flags (Optimize, OptimizeInplace).
enum _D3DXMESHOPT {
  // These flags sit above the highest mesh option, 0x10000, so both sets can share the one Flags
  // DWORD passed to Optimize without overlapping.
  D3DXMESHOPT_COMPACT = 0x01000000,
  // Groups faces by attribute id, so that each subset becomes one contiguous run that an attribute
  // range can describe.
  D3DXMESHOPT_ATTRSORT = 0x02000000,
  D3DXMESHOPT_VERTEXCACHE = 0x04000000,
  // An alternative to D3DXMESHOPT_VERTEXCACHE: each asks for a different face order, so pass one
  // or the other.
  D3DXMESHOPT_STRIPREORDER = 0x08000000,
  D3DXMESHOPT_IGNOREVERTS = 0x10000000,
  D3DXMESHOPT_DONOTSPLIT = 0x20000000,
  D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000,
};

// The extra element leaves room for the D3DDECL_END terminator after a declaration of maximum
// length.
#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)

// One subset as a run of faces and the span of vertices they use. Faces are triangles, so index
// positions are three times the face values: FaceStart 10 with FaceCount 4 covers faces 10 to 13,
// which are indices 30 to 41.
typedef struct _D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
} D3DXATTRIBUTERANGE, *LPD3DXATTRIBUTERANGE;

typedef struct _D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  // A pointer, not an embedded array: copying the struct copies the address alone, so the text
  // must outlive every copy.
  LPSTR pTextureFilename;
} D3DXMATERIAL, *LPD3DXMATERIAL;

typedef enum _D3DXEFFECTDEFAULTTYPE {
  D3DXEDT_STRING = 0x1,
  D3DXEDT_FLOATS = 0x2,
  D3DXEDT_DWORD = 0x3,
  // Forces the enum to 32 bits, which keeps the layout of D3DXEFFECTDEFAULT stable.
  D3DXEDT_FORCEDWORD = 0x7fffffff
} D3DXEFFECTDEFAULTTYPE;

typedef struct _D3DXEFFECTDEFAULT {
  LPSTR pParamName;
  D3DXEFFECTDEFAULTTYPE Type;
  DWORD NumBytes;
  // Untyped: Type says how to read the bytes and NumBytes how many there are.
  LPVOID pValue;
} D3DXEFFECTDEFAULT, *LPD3DXEFFECTDEFAULT;

typedef struct _D3DXEFFECTINSTANCE {
  LPSTR pEffectFilename;
  DWORD NumDefaults;
  LPD3DXEFFECTDEFAULT pDefaults;
} D3DXEFFECTINSTANCE, *LPD3DXEFFECTINSTANCE;

// Declared early because the clone methods of the base interface return the derived one.
struct ID3DXMesh;
typedef ID3DXMesh* LPD3DXMESH;

// {7ED943DD-52E8-40B5-A8D8-76685C406330}
DEFINE_GUID(IID_ID3DXBaseMesh, 0x7ed943dd, 0x52e8, 0x40b5, 0xa8, 0xd8, 0x76, 0x68, 0x5c, 0x40, 0x63, 0x30);
// {4020E5C2-1403-4929-883F-E2E849FAC195}
DEFINE_GUID(IID_ID3DXMesh, 0x4020e5c2, 0x1403, 0x4929, 0x88, 0x3f, 0xe2, 0xe8, 0x49, 0xfa, 0xc1, 0x95);

// Declaration order fixes the vtable slots, after the three inherited from IUnknown. Inserting,
// removing or moving a method shifts the later slots, including those of ID3DXMesh, and breaks
// code built against the old order.
struct ID3DXBaseMesh : public IUnknown {
  STDMETHOD(DrawSubset)(THIS_ DWORD AttribId) PURE;
  STDMETHOD_(DWORD, GetNumFaces)(THIS) PURE;
  STDMETHOD_(DWORD, GetNumVertices)(THIS) PURE;
  STDMETHOD_(DWORD, GetFVF)(THIS) PURE;
  STDMETHOD(GetDeclaration)(THIS_ D3DVERTEXELEMENT9 Declaration[MAX_FVF_DECL_SIZE]) PURE;
  STDMETHOD_(DWORD, GetNumBytesPerVertex)(THIS) PURE;
  STDMETHOD_(DWORD, GetOptions)(THIS) PURE;
  STDMETHOD(GetDevice)(THIS_ LPDIRECT3DDEVICE9* ppDevice) PURE;
  STDMETHOD(CloneMeshFVF)(THIS_ DWORD Options, DWORD FVF, LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppCloneMesh) PURE;
  STDMETHOD(CloneMesh)(THIS_ DWORD Options, const D3DVERTEXELEMENT9* pDeclaration, LPDIRECT3DDEVICE9 pD3DDevice,
                       LPD3DXMESH* ppCloneMesh) PURE;
  STDMETHOD(GetVertexBuffer)(THIS_ LPDIRECT3DVERTEXBUFFER9* ppVB) PURE;
  STDMETHOD(GetIndexBuffer)(THIS_ LPDIRECT3DINDEXBUFFER9* ppIB) PURE;
  STDMETHOD(LockVertexBuffer)(THIS_ DWORD Flags, LPVOID* ppData) PURE;
  STDMETHOD(UnlockVertexBuffer)(THIS) PURE;
  STDMETHOD(LockIndexBuffer)(THIS_ DWORD Flags, LPVOID* ppData) PURE;
  STDMETHOD(UnlockIndexBuffer)(THIS) PURE;
  // Callers usually call twice: first with a null table to obtain the entry count through
  // pAttribTableSize, then with an array of that size.
  STDMETHOD(GetAttributeTable)(THIS_ D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) PURE;
  // Adjacency arrays hold three DWORDs per face, one for each edge, so 100 faces need 300 entries.
  // Point representatives hold one DWORD per vertex.
  STDMETHOD(ConvertPointRepsToAdjacency)(THIS_ const DWORD* pPRep, DWORD* pAdjacency) PURE;
  STDMETHOD(ConvertAdjacencyToPointReps)(THIS_ const DWORD* pAdjacency, DWORD* pPRep) PURE;
  STDMETHOD(GenerateAdjacency)(THIS_ FLOAT Epsilon, DWORD* pAdjacency) PURE;
  STDMETHOD(UpdateSemantics)(THIS_ D3DVERTEXELEMENT9 Declaration[MAX_FVF_DECL_SIZE]) PURE;
};
typedef ID3DXBaseMesh* LPD3DXBASEMESH;

struct ID3DXMesh : public ID3DXBaseMesh {
  // The buffer holds one DWORD per face, the attribute id that DrawSubset matches. Pair each
  // successful lock with UnlockAttributeBuffer.
  STDMETHOD(LockAttributeBuffer)(THIS_ DWORD Flags, DWORD** ppData) PURE;
  STDMETHOD(UnlockAttributeBuffer)(THIS) PURE;
  STDMETHOD(Optimize)(THIS_ DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                      LPD3DXBUFFER* ppVertexRemap, LPD3DXMESH* ppOptMesh) PURE;
  // Unlike Optimize, this has no output mesh: it reorders the mesh it is called on, so indices or
  // adjacency saved earlier may no longer match.
  STDMETHOD(OptimizeInplace)(THIS_ DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                             LPD3DXBUFFER* ppVertexRemap) PURE;
  STDMETHOD(SetAttributeTable)(THIS_ const D3DXATTRIBUTERANGE* pAttribTable, DWORD cAttribTableSize) PURE;
};

// Creates an empty mesh of NumFaces triangles and NumVertices vertices.
HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh);

// Loads every mesh of an X file (text, binary or compressed) as one mesh with
// one subset per material. ppAdjacency, ppMaterials, ppEffectInstances and
// pNumMaterials may be null.
HRESULT WINAPI D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, LPDIRECT3DDEVICE9 pD3DDevice,
                                  LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                                  LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh);
#define D3DXLoadMeshFromX D3DXLoadMeshFromXA

// The same from an X file in memory.
HRESULT WINAPI D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                         LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXBUFFER* ppAdjacency,
                                         LPD3DXBUFFER* ppMaterials, LPD3DXBUFFER* ppEffectInstances,
                                         DWORD* pNumMaterials, LPD3DXMESH* ppMesh);

// Vertex declaration for an FVF code (the FVF subset this layer draws).
HRESULT WINAPI D3DXDeclaratorFromFVF(DWORD FVF, D3DVERTEXELEMENT9 pDeclarator[MAX_FVF_DECL_SIZE]);
UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF);

// The smallest axis-aligned box around NumVertices positions dwStride bytes apart.
HRESULT WINAPI D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                      D3DXVECTOR3* pMin, D3DXVECTOR3* pMax);
// A sphere around the positions: centred on their average, reaching the
// farthest of them.
HRESULT WINAPI D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                         D3DXVECTOR3* pCenter, FLOAT* pRadius);

typedef struct _D3DXINTERSECTINFO {
  DWORD FaceIndex;
  FLOAT U;
  FLOAT V;
  FLOAT Dist;
} D3DXINTERSECTINFO, *LPD3DXINTERSECTINFO;

// Whether the ray pRayPos + t pRayDir (t >= 0) meets the triangle, from
// either side; where: p0 + U (p1 - p0) + V (p2 - p0) at t = Dist.
BOOL WINAPI D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                             const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, FLOAT* pU, FLOAT* pV,
                             FLOAT* pDist);
// The nearest face of the mesh the ray meets; ppAllHits (may be null) gets
// every hit in face order as D3DXINTERSECTINFO records, null when there is none.
HRESULT WINAPI D3DXIntersect(LPD3DXBASEMESH pMesh, const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir,
                             BOOL* pHit, DWORD* pFaceIndex, FLOAT* pU, FLOAT* pV, FLOAT* pDist,
                             LPD3DXBUFFER* ppAllHits, DWORD* pCountOfHits);
// The same among the faces of one attribute.
HRESULT WINAPI D3DXIntersectSubset(LPD3DXBASEMESH pMesh, DWORD AttribId, const D3DXVECTOR3* pRayPos,
                                   const D3DXVECTOR3* pRayDir, BOOL* pHit, DWORD* pFaceIndex, FLOAT* pU, FLOAT* pV,
                                   FLOAT* pDist, LPD3DXBUFFER* ppAllHits, DWORD* pCountOfHits);

// Vertex normals from the faces around each vertex, each face weighted by its
// angle at the vertex (clockwise front faces). With pAdjacency, vertices at the same
// position share their normal; without it, each vertex has its own.
HRESULT WINAPI D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency);

#define D3DXF_FILEFORMAT_BINARY 0
#define D3DXF_FILEFORMAT_TEXT 1
#define D3DXF_FILEFORMAT_COMPRESSED 2

// Writes the mesh as an X file (text or binary; compressed is refused):
// positions, faces, normals, first texture coordinates, vertex colours, and
// a material list of NumMaterials materials (one default material when none).
HRESULT WINAPI D3DXSaveMeshToX(LPCSTR pFilename, LPD3DXMESH pMesh, const DWORD* pAdjacency,
                               const D3DXMATERIAL* pMaterials, const D3DXEFFECTINSTANCE* pEffectInstances,
                               DWORD NumMaterials, DWORD Format);

typedef struct _D3DXWELDEPSILONS {
  FLOAT Position;
  FLOAT BlendWeights;
  FLOAT Normal;
  FLOAT PSize;
  FLOAT Specular;
  FLOAT Diffuse;
  FLOAT Texcoord[8];
  FLOAT Tangent;
  FLOAT Binormal;
  FLOAT TessFactor;
} D3DXWELDEPSILONS, *LPD3DXWELDEPSILONS;

#define D3DXWELDEPSILONS_WELDALL 0x1
#define D3DXWELDEPSILONS_WELDPARTIALMATCHES 0x2
#define D3DXWELDEPSILONS_DONOTREMOVEVERTICES 0x4
#define D3DXWELDEPSILONS_DONOTSPLIT 0x8

// Vertices whose position, normal, colours and texture coordinates each lie
// within the epsilons (null: 1e-6 for all) become one (WELDALL: by position
// alone); the vertices no face uses any more are removed unless
// DONOTREMOVEVERTICES. Faces keep their order (pFaceRemap is the identity);
// pVertexRemap receives the old vertex of each new one. Partial matches are
// not welded.
HRESULT WINAPI D3DXWeldVertices(LPD3DXMESH pMesh, DWORD Flags, const D3DXWELDEPSILONS* pEpsilons,
                                const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                                LPD3DXBUFFER* pVertexRemap);

// D3D_OK for a mesh whose faces name its vertices and whose adjacency (may be
// null) names faces that name each face back; D3DXERR_INVALIDMESH otherwise.
// ppErrorsAndWarnings (may be null) receives one line per problem found,
// faces with two equal corners among them (a warning).
HRESULT WINAPI D3DXValidMesh(LPD3DXMESH pMeshIn, const DWORD* pAdjacency, LPD3DXBUFFER* ppErrorsAndWarnings);
