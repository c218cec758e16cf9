// D3DX 9 effect subset: effects compiled from HLSL effect files, their
// parameters, techniques and passes, and the compile flags and descriptions.
#pragma once

#include <d3d9.h>

#include "core.h"
#include "shader.h"

// This is the interface through which a program compiles effects, sets their parameters and draws
// with them. A creation function yields an ID3DXEffect or error text; the caller then looks up
// handles, sets values and selects a technique. Drawing goes Begin, which gives the pass count,
// then BeginPass, the draw calls and EndPass for each pass, and finally End. ID3DXBaseEffect holds
// the lookup and value half, ID3DXEffect adds the device and the pass sequence. The four types
// declared first are used only through pointers, so the math header is not needed here.
struct D3DXMATRIX;
struct D3DXVECTOR4;
struct IDirect3DDevice9;
struct IDirect3DBaseTexture9;

// Names or handles of parameters, techniques and passes.
typedef LPCSTR D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;

// Effect flags (creation and Begin).
#define D3DXFX_DONOTSAVESTATE (1 << 0)
// The three DONOTSAVE flags occupy bits 0 to 2, the same as the first three D3DXSHADER flags, so
// their meaning depends on whether the value goes to Begin or to the compiler.
#define D3DXFX_DONOTSAVESHADERSTATE (1 << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1 << 2)
// Bit 11 is left free by the D3DXSHADER flags, so this one can be combined with them in a single
// creation value.
#define D3DXFX_NOT_CLONEABLE (1 << 11)
#define D3DXFX_LARGEADDRESSAWARE (1 << 17)

// The shape of a parameter; D3DXPARAMETER_TYPE gives what its components are. A float4 is VECTOR
// with FLOAT, a texture is OBJECT with one of the texture types.
typedef enum _D3DXPARAMETER_CLASS {
  D3DXPC_SCALAR,
  D3DXPC_VECTOR,
  // ROWS and COLUMNS differ in how the matrix is packed into constant registers, one row or one
  // column to a register.
  D3DXPC_MATRIX_ROWS,
  D3DXPC_MATRIX_COLUMNS,
  D3DXPC_OBJECT,
  D3DXPC_STRUCT,
  D3DXPC_FORCE_DWORD = 0x7fffffff,
} D3DXPARAMETER_CLASS;

// The order fixes the numeric values, so a new type inserted in the middle would renumber those
// after it.
typedef enum _D3DXPARAMETER_TYPE {
  D3DXPT_VOID,
  D3DXPT_BOOL,
  D3DXPT_INT,
  D3DXPT_FLOAT,
  D3DXPT_STRING,
  D3DXPT_TEXTURE,
  D3DXPT_TEXTURE1D,
  D3DXPT_TEXTURE2D,
  D3DXPT_TEXTURE3D,
  D3DXPT_TEXTURECUBE,
  D3DXPT_SAMPLER,
  D3DXPT_SAMPLER1D,
  D3DXPT_SAMPLER2D,
  D3DXPT_SAMPLER3D,
  D3DXPT_SAMPLERCUBE,
  D3DXPT_PIXELSHADER,
  D3DXPT_VERTEXSHADER,
  D3DXPT_PIXELFRAGMENT,
  D3DXPT_VERTEXFRAGMENT,
  D3DXPT_UNSUPPORTED,
  D3DXPT_FORCE_DWORD = 0x7fffffff,
} D3DXPARAMETER_TYPE;

// Parameter flags.
#define D3DX_PARAMETER_SHARED (1 << 0)
#define D3DX_PARAMETER_LITERAL (1 << 1)
#define D3DX_PARAMETER_ANNOTATION (1 << 2)

// The counts bound the Index arguments of the lookup methods: with Techniques at 2, GetTechnique
// accepts 0 and 1.
typedef struct _D3DXEFFECT_DESC {
  LPCSTR Creator;
  UINT Parameters;
  UINT Techniques;
  UINT Functions;
} D3DXEFFECT_DESC;

// For a single float4x4, Rows and Columns are 4 and Bytes is 64.
typedef struct _D3DXPARAMETER_DESC {
  LPCSTR Name;
  LPCSTR Semantic;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  // Zero for a parameter that is not an array, so an array of one can be told from a plain value.
  UINT Elements;
  UINT Annotations;
  UINT StructMembers;
  // A combination of the D3DX_PARAMETER bits above.
  DWORD Flags;
  UINT Bytes;
} D3DXPARAMETER_DESC;

typedef struct _D3DXTECHNIQUE_DESC {
  LPCSTR Name;
  UINT Passes;
  UINT Annotations;
} D3DXTECHNIQUE_DESC;

typedef struct _D3DXPASS_DESC {
  LPCSTR Name;
  UINT Annotations;
  // Shader code as a stream of DWORD tokens, not a Direct3D shader object.
  const DWORD* pVertexShaderFunction;
  const DWORD* pPixelShaderFunction;
} D3DXPASS_DESC;

// {9537AB04-3250-412E-8213-FCD2F8677933}
DEFINE_GUID(IID_ID3DXEffectPool, 0x9537ab04, 0x3250, 0x412e, 0x82, 0x13, 0xfc, 0xd2, 0xf8, 0x67, 0x79, 0x33);
// {017C18AC-103F-4417-8C51-6BF6EF1E56BE}
DEFINE_GUID(IID_ID3DXBaseEffect, 0x017c18ac, 0x103f, 0x4417, 0x8c, 0x51, 0x6b, 0xf6, 0xef, 0x1e, 0x56, 0xbe);
// {F6CEB4B3-4E4C-40DD-B883-8D8DE5EA0CD5}
DEFINE_GUID(IID_ID3DXEffect, 0xf6ceb4b3, 0x4e4c, 0x40dd, 0xb8, 0x83, 0x8d, 0x8d, 0xe5, 0xea, 0x0c, 0xd5);

// Shared parameter pools are not offered; the type exists for the signatures.
struct ID3DXEffectPool : public IUnknown {};
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

// Parameters, techniques and passes: descriptions, lookup and values. Every
// D3DXHANDLE argument takes either a handle from the Get… methods or a name.
struct ID3DXBaseEffect : public IUnknown {
  STDMETHOD(GetDesc)(THIS_ D3DXEFFECT_DESC* pDesc) PURE;
  STDMETHOD(GetParameterDesc)(THIS_ D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) PURE;
  STDMETHOD(GetTechniqueDesc)(THIS_ D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) PURE;
  STDMETHOD(GetPassDesc)(THIS_ D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) PURE;

  // A null hParameter searches the top-level parameters; a handle to a structure or array searches
  // inside it.
  STDMETHOD_(D3DXHANDLE, GetParameter)(THIS_ D3DXHANDLE hParameter, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetParameterByName)(THIS_ D3DXHANDLE hParameter, LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)(THIS_ D3DXHANDLE hParameter, LPCSTR pSemantic) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechnique)(THIS_ UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(THIS_ LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetPass)(THIS_ D3DXHANDLE hTechnique, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetPassByName)(THIS_ D3DXHANDLE hTechnique, LPCSTR pName) PURE;
  // hObject may be a parameter, a technique or a pass, since each of their descriptions has an
  // Annotations count.
  STDMETHOD_(D3DXHANDLE, GetAnnotation)(THIS_ D3DXHANDLE hObject, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(THIS_ D3DXHANDLE hObject, LPCSTR pName) PURE;

  // Raw access for values without a typed setter, such as whole structures; Bytes is the size of
  // the caller's block.
  STDMETHOD(SetValue)(THIS_ D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) PURE;
  STDMETHOD(GetValue)(THIS_ D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) PURE;
  STDMETHOD(SetBool)(THIS_ D3DXHANDLE hParameter, BOOL b) PURE;
  STDMETHOD(GetBool)(THIS_ D3DXHANDLE hParameter, BOOL* pb) PURE;
  STDMETHOD(SetInt)(THIS_ D3DXHANDLE hParameter, INT n) PURE;
  STDMETHOD(GetInt)(THIS_ D3DXHANDLE hParameter, INT* pn) PURE;
  STDMETHOD(SetFloat)(THIS_ D3DXHANDLE hParameter, FLOAT f) PURE;
  STDMETHOD(GetFloat)(THIS_ D3DXHANDLE hParameter, FLOAT* pf) PURE;
  // Count is a number of floats, not of bytes.
  STDMETHOD(SetFloatArray)(THIS_ D3DXHANDLE hParameter, const FLOAT* pf, UINT Count) PURE;
  STDMETHOD(GetFloatArray)(THIS_ D3DXHANDLE hParameter, FLOAT* pf, UINT Count) PURE;
  STDMETHOD(SetVector)(THIS_ D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) PURE;
  STDMETHOD(GetVector)(THIS_ D3DXHANDLE hParameter, D3DXVECTOR4* pVector) PURE;
  STDMETHOD(SetMatrix)(THIS_ D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(GetMatrix)(THIS_ D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) PURE;
  // Takes the matrix with rows and columns exchanged, saving the caller a separate transpose.
  STDMETHOD(SetMatrixTranspose)(THIS_ D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(GetMatrixTranspose)(THIS_ D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(SetString)(THIS_ D3DXHANDLE hParameter, LPCSTR pString) PURE;
  STDMETHOD(GetString)(THIS_ D3DXHANDLE hParameter, LPCSTR* ppString) PURE;
  STDMETHOD(SetTexture)(THIS_ D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) PURE;
  STDMETHOD(GetTexture)(THIS_ D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) PURE;
};
typedef ID3DXBaseEffect* LPD3DXBASEEFFECT;

// An effect bound to a device: technique selection and the pass protocol.
struct ID3DXEffect : public ID3DXBaseEffect {
  STDMETHOD(GetPool)(THIS_ ID3DXEffectPool** ppPool) PURE;
  STDMETHOD(SetTechnique)(THIS_ D3DXHANDLE hTechnique) PURE;
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)(THIS) PURE;
  STDMETHOD(ValidateTechnique)(THIS_ D3DXHANDLE hTechnique) PURE;
  // A null hTechnique starts the search at the first technique; otherwise it goes on after the one
  // given.
  STDMETHOD(FindNextValidTechnique)(THIS_ D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) PURE;
  STDMETHOD_(BOOL, IsParameterUsed)(THIS_ D3DXHANDLE hParameter, D3DXHANDLE hTechnique) PURE;

  // Begin saves the device state the technique changes unless Flags says
  // otherwise (D3DXFX_DONOTSAVE…); End restores it.
  STDMETHOD(Begin)(THIS_ UINT* pPasses, DWORD Flags) PURE;
  // The older name of beginning pass Pass: its states and shaders are applied.
  STDMETHOD(Pass)(THIS_ UINT Pass) PURE;
  STDMETHOD(BeginPass)(THIS_ UINT Pass) PURE;
  // Needed when a parameter is changed between BeginPass and a draw call, as the pass has already
  // sent its values to the device.
  STDMETHOD(CommitChanges)(THIS) PURE;
  STDMETHOD(EndPass)(THIS) PURE;
  STDMETHOD(End)(THIS) PURE;

  STDMETHOD(GetDevice)(THIS_ IDirect3DDevice9** ppDevice) PURE;
  // Belongs before a device reset, with OnResetDevice after it has succeeded, so that device
  // resources are let go and taken up again around the reset.
  STDMETHOD(OnLostDevice)(THIS) PURE;
  STDMETHOD(OnResetDevice)(THIS) PURE;
};
typedef ID3DXEffect* LPD3DXEFFECT;

// Compiles an effect file. A file that cannot be opened gives
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and no error buffer; source that
// does not compile gives D3DXERR_INVALIDDATA and, when ppCompilationErrors is
// not null, lines "file(line,col): error: message".
HRESULT WINAPI D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                         LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                         LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
// Adds pSkipConstants, the names of constants that the application manages itself.
HRESULT WINAPI D3DXCreateEffectFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                           LPD3DXINCLUDE pInclude, LPCSTR pSkipConstants, DWORD Flags,
                                           LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect,
                                           LPD3DXBUFFER* ppCompilationErrors);
// Compiles an effect held in memory; #include names are relative to the
// current directory.
HRESULT WINAPI D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                                LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect,
                                LPD3DXBUFFER* ppCompilationErrors);
// The names without a suffix map straight to the ANSI functions, whether or not the program is
// built for Unicode.
#define D3DXCreateEffectFromFile D3DXCreateEffectFromFileA
#define D3DXCreateEffectFromFileEx D3DXCreateEffectFromFileExA
