// D3DX 9 shader subset: macros, include handlers and compile flags shared
// with effects; shader assembly to tokens.
#pragma once

#include <d3d9.h>

#include "core.h"

typedef struct _D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

typedef enum _D3DXINCLUDE_TYPE {
  D3DXINC_LOCAL = 0,
  D3DXINC_SYSTEM = 1,
  D3DXINC_FORCE_DWORD = 0x7fffffff,
} D3DXINCLUDE_TYPE;

// Caller-supplied opener of #include files (not reference counted).
struct ID3DXInclude {
  STDMETHOD(Open)
  (D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData, UINT* pBytes) PURE;
  STDMETHOD(Close)(LPCVOID pData) PURE;

 protected:
  virtual ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

// Shader compile flags.
#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)
#define D3DXSHADER_PARTIALPRECISION (1 << 5)
#define D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT (1 << 6)
#define D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT (1 << 7)
#define D3DXSHADER_NO_PRESHADER (1 << 8)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1 << 9)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1 << 10)
#define D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY (1 << 12)
#define D3DXSHADER_IEEE_STRICTNESS (1 << 13)
#define D3DXSHADER_OPTIMIZATION_LEVEL0 (1 << 14)
#define D3DXSHADER_OPTIMIZATION_LEVEL1 0
#define D3DXSHADER_OPTIMIZATION_LEVEL2 ((1 << 14) | (1 << 15))
#define D3DXSHADER_OPTIMIZATION_LEVEL3 (1 << 15)
#define D3DXSHADER_USE_LEGACY_D3DX9_31_DLL (1 << 16)

// Assembles shader assembly text (any model from vs_1_1 and ps_1_1 to vs_3_0
// and ps_3_0, through the preprocessor with pDefines and pInclude) into a
// buffer of tokens. D3DXERR_INVALIDDATA with "name(line,1): error: ..." lines
// in *ppErrorMsgs when the text is not a valid shader.
HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                  DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);
HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);

// A vertex input or output, or a pixel input or output, by usage (D3DDECLUSAGE) and index.
typedef struct _D3DXSEMANTIC {
  UINT Usage;
  UINT UsageIndex;
} D3DXSEMANTIC, *LPD3DXSEMANTIC;

// The version token of a shader (0 for null), and its size in bytes up to
// and including the end token (0 for null or a stream that is no shader).
DWORD WINAPI D3DXGetShaderVersion(const DWORD* pFunction);
UINT WINAPI D3DXGetShaderSize(const DWORD* pFunction);
// The semantics a shader declares or writes; with a null pSemantics only the
// count. pSemantics must hold MAXD3DDECLLENGTH entries.
HRESULT WINAPI D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount);
HRESULT WINAPI D3DXGetShaderOutputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount);
// The highest shader models the device runs ("vs_3_0", "ps_3_0"); null for no device.
LPCSTR WINAPI D3DXGetVertexShaderProfile(IDirect3DDevice9* pDevice);
LPCSTR WINAPI D3DXGetPixelShaderProfile(IDirect3DDevice9* pDevice);
// The shader as assembly text, which D3DXAssembleShader turns back into the
// same tokens; pComments, when given, comes first as a comment line.
HRESULT WINAPI D3DXDisassembleShader(const DWORD* pShader, BOOL EnableColorCode, LPCSTR pComments,
                                     LPD3DXBUFFER* ppDisassembly);
