// The effect parser: reads the effect syntax (parameters with semantics and
// annotations, textures, samplers with sampler_state, techniques, passes and
// their states) out of preprocessed source and leaves plain HLSL behind.
#pragma once

#include <d3dx9/effect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect_preprocessor.h"
#include "effect_states.h"
#include "state_expression.h"

namespace prism::d3dx9 {

struct Annotation {
  std::string typeName;
  std::string name;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
  UINT rows = 1, columns = 1;
  std::vector<float> numbers;
  std::string text;  // string annotations
};

// `compile profile Entry(args)` in a pass or a shader variable.
struct ShaderCall {
  bool present = false;
  bool null = false;     // VertexShader = NULL
  std::string variable;  // VertexShader = (vsVariable)
  std::string profile;   // vs_1_1, ps_2_0 ...
  std::string entry;
  std::vector<std::string> args;  // HLSL expressions for the trailing uniform parameters
  int line = 0;                   // preprocessed line and column
  int column = 0;
};

struct SamplerState {
  uint32_t state = 0;  // D3DSAMPLERSTATETYPE
  uint32_t value = 0;
};

struct ParameterDecl {
  std::string name;
  std::string semantic;
  std::string typeName;  // as written: float4x4, texture, sampler2D ...
  D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1, columns = 1;
  UINT elements = 0;  // array length, 0 when not an array
  bool hasInitializer = false;
  std::vector<float> initializer;  // numbers in declaration order
  std::string stringValue;
  std::vector<Annotation> annotations;
  std::string samplerTexture;  // sampler_state { Texture = <name>; }
  std::vector<SamplerState> samplerStates;
  ShaderCall shader;  // VertexShader/PixelShader variables
  int line = 0;
};

struct StateAssignment {
  const StateInfo* info = nullptr;
  uint32_t index = 0;     // [n] of the state, the stage or sampler unit
  uint32_t value = 0;          // resolved constant value (a colour in braces as a D3DCOLOR)
  std::vector<float> numbers;  // a vector or matrix value written in braces
  std::string parameter;       // value given as <param> or (param)
  // Any other value: an expression of parameters, literals, intrinsics and
  // the file's functions, evaluated when the pass begins and at CommitChanges.
  std::shared_ptr<const StateExpression> expression;
  ShaderCall shader;      // VertexShader / PixelShader
  int line = 0;
  int column = 0;
};

struct PassDecl {
  std::string name;
  std::vector<Annotation> annotations;
  std::vector<StateAssignment> states;
  int line = 0;
};

struct TechniqueDecl {
  std::string name;
  std::vector<Annotation> annotations;
  std::vector<PassDecl> passes;
  int line = 0;
};

struct FunctionParam {
  std::string text;  // the whole declaration as written
  std::string name;
  bool uniform = false;
  bool named = false;  // a name after the type ("float4 Pos", not just "float4")
  int line = 0, column = 0;
};

struct FunctionDecl {
  std::string name;
  std::string returnType;
  std::string returnSemantic;  // ": SEMANTIC" with its colon, or empty
  std::vector<FunctionParam> params;
  // The expression of a body that is one `return expression;`, else null.
  std::shared_ptr<const StateExpression> returned;
  int line = 0;
};

// A struct made one type with others of its shape: in the HLSL it is a
// typedef of a struct without semantics. Entry points that take or return
// it go through a wrapper whose interface struct has `body`, its members as
// written, semantics included.
struct UnifiedStruct {
  std::string name;
  std::string body;                  // between the braces, as written
  std::vector<std::string> members;  // member names in order
};

struct EffectDescription {
  std::vector<ParameterDecl> parameters;
  std::vector<TechniqueDecl> techniques;
  std::vector<FunctionDecl> functions;
  std::vector<UnifiedStruct> unifiedStructs;
  // The source with the effect syntax taken out, on the same lines: for the
  // shaders, without the parameters and statics no code names; and whole,
  // to check every function and declaration of the file.
  std::string hlsl;
  std::string wholeHlsl;
};

// Parses preprocessed source; on failure, errors hold the user's file and line.
bool ParseEffect(const PreprocessedSource& source, EffectDescription& out, std::vector<Diagnostic>& errors);

// The function a compile call names: `name` with as many uniform parameters
// as the call gives literal arguments; null when there is none.
const FunctionDecl* FindEntryPoint(const EffectDescription& effect, const std::string& name, size_t uniformArgs);

// An input of an entry point that the HLSL compiler cannot bind (one without
// a name: the compiler crashes on it), or null when every input has a name.
const FunctionParam* UnnamedInput(const FunctionDecl& entry);

}  // namespace prism::d3dx9
