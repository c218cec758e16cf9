// Parameter values: conversions between the D3DX types and the packing of
// values into std140 uniform blocks (matrices transposed as D3DX uploads them).
#include "effect_parameters.h"

#include <algorithm>
#include <cstring>

namespace prism::d3dx9 {

namespace {

// Copies the bits instead of casting a pointer, which would break C++ aliasing rules; 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The member's base type picks the conversion, not the parameter's type: a float 2.7 reaches an
// int member as 2 and a bool member as 1.
uint32_t Convert(const ParameterValue& v, size_t i, UniformBase base) {
  switch (base) {
    case UniformBase::Float:
      return FloatBits(v.Float(i));
    case UniformBase::Int:
    case UniformBase::UInt:
      return static_cast<uint32_t>(v.Int(i));
    case UniformBase::Bool:
      // Floats are tested as floats, since 0.5 would truncate to 0 through Int and read as false.
      return v.type == D3DXPT_FLOAT ? (v.Float(i) != 0.0f) : (v.Int(i) != 0);
  }
  return 0;
}

}  // namespace

UINT ParameterValue::Bytes() const {
  if (IsNumeric()) return ComponentCount() * 4;
  if (type == D3DXPT_STRING) return sizeof(LPCSTR);
  return sizeof(void*);
}

float ParameterValue::Float(size_t i) const {
  if (i >= words.size()) return 0.0f;
  // The int32_t step keeps the sign: 0xFFFFFFFF gives -1.0f rather than about 4294967296.
  return type == D3DXPT_FLOAT ? BitsFloat(words[i]) : static_cast<float>(static_cast<int32_t>(words[i]));
}

int32_t ParameterValue::Int(size_t i) const {
  if (i >= words.size()) return 0;
  if (type != D3DXPT_FLOAT) return static_cast<int32_t>(words[i]);
  float f = BitsFloat(words[i]);
  // Converting a float outside the int32 range is undefined in C++, so it is clamped. The negated
  // test also catches NaN, which yields INT32_MIN.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return f > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(f);
}

// Bools are normalized to 0 or 1. For int storage, NaN and out-of-range input become 0, where Int
// clamps.
void ParameterValue::SetFloat(size_t i, float v) {
  if (i >= words.size()) return;
  if (type == D3DXPT_FLOAT)
    words[i] = FloatBits(v);
  else if (type == D3DXPT_BOOL)
    words[i] = v != 0.0f;
  else
    words[i] = static_cast<uint32_t>((v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int32_t>(v) : 0);
}

void ParameterValue::SetInt(size_t i, int32_t v) {
  if (i >= words.size()) return;
  if (type == D3DXPT_FLOAT)
    words[i] = FloatBits(static_cast<float>(v));
  else if (type == D3DXPT_BOOL)
    words[i] = v != 0;
  else
    words[i] = static_cast<uint32_t>(v);
}

ParameterValue MakeParameterValue(const ParameterDecl& decl) {
  ParameterValue v;
  v.name = decl.name;
  v.semantic = decl.semantic;
  v.cls = decl.cls;
  v.type = decl.type;
  v.rows = decl.rows;
  v.columns = decl.columns;
  v.elements = decl.elements;
  v.text = decl.stringValue;
  if (v.IsNumeric()) {
    // Sized before the loop because SetFloat ignores indices past the end of words. A float4
    // initialized with {1, 2} holds 1, 2, 0, 0.
    v.words.assign(v.ComponentCount(), 0);
    for (size_t i = 0; i < decl.initializer.size() && i < v.words.size(); ++i) v.SetFloat(i, decl.initializer[i]);
  }
  return v;
}

ParameterValue MakeAnnotationValue(const Annotation& a) {
  ParameterValue v;
  v.name = a.name;
  v.cls = a.cls;
  v.type = a.type;
  v.rows = a.rows;
  v.columns = a.columns;
  v.flags = D3DX_PARAMETER_ANNOTATION;
  v.text = a.text;
  if (v.IsNumeric()) {
    v.words.assign(v.ComponentCount(), 0);
    for (size_t i = 0; i < a.numbers.size() && i < v.words.size(); ++i) v.SetFloat(i, a.numbers[i]);
  }
  return v;
}

size_t MemberSpan(const UniformMember& u) {
  size_t element = u.vectorSize * 4;
  if (u.columns > 1)
    element = u.rowMajor ? (u.vectorSize - 1) * size_t(u.matrixStride) + u.columns * 4
                         : (u.columns - 1) * size_t(u.matrixStride) + u.vectorSize * 4;
  return u.elements ? (u.elements - 1) * size_t(u.arrayStride) + element : element;
}

void PackMember(const UniformMember& u, const ParameterValue& v, std::vector<uint8_t>& out) {
  const size_t span = MemberSpan(u);
  out.resize(span);
  uint8_t* bytes = out.data();
  std::memset(bytes, 0, span);  // the padding between columns and elements
  if (!v.IsNumeric()) return;
  // Floats into float members, the common case, are copied as they are.
  const bool direct = v.type == D3DXPT_FLOAT && u.base == UniformBase::Float;
  const uint32_t* words = v.words.data();
  const size_t count = v.words.size();
  // Every offset below lies inside the span by its construction (MemberSpan).
  auto put = [&](size_t at, size_t i) {
    const uint32_t word = direct ? (i < count ? words[i] : 0u) : Convert(v, i, u.base);
    std::memcpy(bytes + at, &word, 4);
  };
  const UINT perElement = v.rows * v.columns;
  if (direct && u.elements == 0 && u.columns > 1 && count >= perElement) {
    // One float matrix, the per-object case: its words transposed into place.
    const UINT columns = std::min<UINT>(u.columns, v.rows), rows = std::min<UINT>(u.vectorSize, v.columns);
    const size_t rowStep = u.rowMajor ? u.matrixStride : 4, columnStep = u.rowMajor ? 4 : u.matrixStride;
    for (UINT c = 0; c < columns; ++c)
      for (UINT r = 0; r < rows; ++r) std::memcpy(bytes + r * rowStep + c * columnStep, &words[c * v.columns + r], 4);
    return;
  }
  const UINT elements = u.elements ? u.elements : 1;
  for (UINT e = 0; e < elements && e < (v.elements ? v.elements : 1); ++e) {
    const size_t base = static_cast<size_t>(e) * u.arrayStride;
    const size_t first = static_cast<size_t>(e) * perElement;
    if (u.columns <= 1) {
      for (UINT k = 0; k < u.vectorSize && k < perElement; ++k) put(base + k * 4, first + k);
      continue;
    }
    // GLSL column c is HLSL row c, GLSL row r is HLSL column r.
    for (UINT c = 0; c < u.columns && c < v.rows; ++c)
      for (UINT r = 0; r < u.vectorSize && r < v.columns; ++r)
        put(u.rowMajor ? base + r * u.matrixStride + c * 4 : base + c * u.matrixStride + r * 4,
            first + c * v.columns + r);
  }
}

}  // namespace prism::d3dx9
