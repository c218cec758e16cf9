// Values of an effect's parameters (numbers as D3DX keeps them: row-major,
// one 32-bit word per component; textures; strings) and their packing into
// a member of a stage's uniform block as the block's reflection lays it out.
#pragma once

#include <d3dx9/effect.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/com_object.h"
#include "effect_parser.h"
#include "shader_compiler.h"

namespace prism::d3dx9 {

struct ParameterValue {
  std::string name;
  std::string semantic;
  D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1, columns = 1, elements = 0;
  DWORD flags = 0;
  std::vector<uint32_t> words;  // floats as bit patterns; ints and bools as int32
  d3d9::ComPtr<IDirect3DBaseTexture9> texture;
  std::string text;
  std::vector<size_t> annotations;  // indices into the effect's value table
  bool pending = false;  // changed since the effect last handed its constants over

  bool IsNumeric() const { return type == D3DXPT_FLOAT || type == D3DXPT_INT || type == D3DXPT_BOOL; }
  UINT ComponentCount() const { return rows * columns * (elements ? elements : 1); }
  UINT Bytes() const;

  // Component i as float / as int, converting from the stored type.
  float Float(size_t i) const;
  int32_t Int(size_t i) const;
  // Stores v (given as float or int) in component i, converting to the type.
  void SetFloat(size_t i, float v);
  void SetInt(size_t i, int32_t v);
};

// The value of a parameter or annotation as declared (defaults included).
ParameterValue MakeParameterValue(const ParameterDecl& decl);
ParameterValue MakeAnnotationValue(const Annotation& a);

// Bytes a block member covers from its offset (padding between columns and
// elements included).
size_t MemberSpan(const UniformMember& u);
// The member's bytes for value v (MemberSpan(u) of them, from the member's
// offset), converting to the member's type.
void PackMember(const UniformMember& u, const ParameterValue& v, std::vector<uint8_t>& out);

}  // namespace prism::d3dx9
