// D3DXAssembleShader and the D3DX functions that read tokens, through the
// published API: the drawn table assembled, disassembled and assembled again,
// include handlers and macros, error buffers, versions, sizes and semantics.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shader_cases.h"
#include "token_builder.h"

namespace {

using namespace bytecode_tests;

std::vector<uint32_t> Tokens(LPD3DXBUFFER buffer) {
  const auto* words = static_cast<const uint32_t*>(buffer->GetBufferPointer());
  return std::vector<uint32_t>(words, words + buffer->GetBufferSize() / 4);
}

HRESULT Assemble(const std::string& text, std::vector<uint32_t>& tokens, std::string& errors,
                 const D3DXMACRO* macros = nullptr, LPD3DXINCLUDE include = nullptr) {
  LPD3DXBUFFER shader = nullptr, messages = nullptr;
  const HRESULT hr =
      D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), macros, include, 0, &shader, &messages);
  errors = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
  if (messages) messages->Release();
  if (shader) {
    tokens = Tokens(shader);
    shader->Release();
  }
  return hr;
}

TEST(D3DXShaderAssembly, TheTableAssemblesDisassemblesAndAssemblesAgain) {
  for (const DrawCase& c : DrawCases()) {
    for (const ShaderText* shader : {&c.vertex, &c.pixel}) {
      SCOPED_TRACE(std::string(c.name) + "\n" + shader->assembly);
      std::vector<uint32_t> tokens;
      std::string errors;
      ASSERT_EQ(Assemble(shader->assembly, tokens, errors), D3D_OK) << errors;
      EXPECT_EQ(tokens, shader->tokens);
      const auto* function = reinterpret_cast<const DWORD*>(tokens.data());
      EXPECT_EQ(D3DXGetShaderVersion(function), tokens[0]);
      EXPECT_EQ(D3DXGetShaderSize(function), tokens.size() * 4);
      LPD3DXBUFFER text = nullptr;
      ASSERT_EQ(D3DXDisassembleShader(function, FALSE, "round trip", &text), D3D_OK);
      const std::string disassembly = static_cast<const char*>(text->GetBufferPointer());
      text->Release();
      EXPECT_EQ(disassembly.rfind("// round trip\n", 0), 0u);
      std::vector<uint32_t> again;
      ASSERT_EQ(Assemble(disassembly, again, errors), D3D_OK) << errors << disassembly;
      EXPECT_EQ(again, tokens) << disassembly;
    }
  }
}

struct OneFileInclude : ID3DXInclude {
  std::string contents = "mov oD0, c[a0.x + OFFSET]\n";
  unsigned opened = 0, closed = 0;
  STDMETHOD(Open)(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    if (std::strcmp(name, "colour.vsh") != 0) return E_FAIL;
    ++opened;
    *data = contents.data();
    *bytes = static_cast<UINT>(contents.size());
    return S_OK;
  }
  STDMETHOD(Close)(LPCVOID) override {
    ++closed;
    return S_OK;
  }
};

TEST(D3DXShaderAssembly, MacrosIncludesAndErrors) {
  OneFileInclude include;
  const D3DXMACRO macros[] = {{"OFFSET", "3"}, {nullptr, nullptr}};
  std::vector<uint32_t> tokens;
  std::string errors;
  ASSERT_EQ(Assemble("vs_1_1\nmov a0.x, c0.x\n#include \"colour.vsh\"\n", tokens, errors, macros, &include), D3D_OK)
      << errors;
  EXPECT_EQ(include.opened, 1u);
  EXPECT_EQ(include.closed, 1u);
  const auto expected = Stream(ShaderStage::Vertex, 1, 1)
                            .Op(kMov, {Dst(kAddrOrTexture, 0, 1), Src(kConst, 0, kXXXX)})
                            .Op(kMov, {Dst(kAttrOut, 0), Src(kConst, 3) | kParameterRelative})
                            .End();
  EXPECT_EQ(tokens, expected);

  EXPECT_EQ(Assemble("ps_2_0\n\ntexld r0, t0\n", tokens, errors), D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, "memory(3,1): error: 'texld' takes 3 operands, 2 given\n");
  EXPECT_EQ(Assemble("vs_1_1\n#include \"missing.vsh\"\n", tokens, errors, nullptr, &include), D3DXERR_INVALIDDATA);
  EXPECT_NE(errors.find("missing.vsh"), std::string::npos) << errors;

  LPD3DXBUFFER shader = reinterpret_cast<LPD3DXBUFFER>(1);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 0, nullptr, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(shader, nullptr);
  EXPECT_TRUE(FAILED(D3DXAssembleShaderFromFileA("/nonexistent/shader.vsh", nullptr, nullptr, 0, &shader, nullptr)));
  EXPECT_EQ(shader, nullptr);
}

TEST(D3DXShaderTokens, SemanticsDeclaredAndWritten) {
  struct Case {
    const char* assembly;
    std::vector<std::pair<UINT, UINT>> inputs, outputs;
  };
  const Case cases[] = {
      {"vs_1_1\ndcl_position v0\ndcl_texcoord3 v1\nmov oPos, v0\nmov oT2, v1\nmov oD1, v1\nmov oFog, v1.x\n",
       {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_TEXCOORD, 3}},
       {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_TEXCOORD, 2}, {D3DDECLUSAGE_COLOR, 1}, {D3DDECLUSAGE_FOG, 0}}},
      {"vs_3_0\ndcl_normal v2\ndcl_position o0\ndcl_tangent1 o1\nmov o0, v2\nmov o1, v2\n",
       {{D3DDECLUSAGE_NORMAL, 0}},
       {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_TANGENT, 1}}},
      {"ps_2_0\ndcl v1\ndcl t4\nadd oC0, v1, t4\n", {{D3DDECLUSAGE_COLOR, 1}, {D3DDECLUSAGE_TEXCOORD, 4}},
       {{D3DDECLUSAGE_COLOR, 0}}},
      {"ps_1_1\ntex t1\nmul r0, t1, v0\n", {{D3DDECLUSAGE_TEXCOORD, 1}, {D3DDECLUSAGE_COLOR, 0}},
       {{D3DDECLUSAGE_COLOR, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assembly);
    std::vector<uint32_t> tokens;
    std::string errors;
    ASSERT_EQ(Assemble(c.assembly, tokens, errors), D3D_OK) << errors;
    const auto* function = reinterpret_cast<const DWORD*>(tokens.data());
    for (bool inputs : {true, false}) {
      D3DXSEMANTIC semantics[MAXD3DDECLLENGTH] = {};
      UINT count = 0;
      const auto getter = inputs ? D3DXGetShaderInputSemantics : D3DXGetShaderOutputSemantics;
      ASSERT_EQ(getter(function, nullptr, &count), D3D_OK);
      const auto& expected = inputs ? c.inputs : c.outputs;
      EXPECT_EQ(count, expected.size());
      ASSERT_EQ(getter(function, semantics, &count), D3D_OK);
      for (size_t i = 0; i < expected.size() && i < count; ++i) {
        EXPECT_EQ(semantics[i].Usage, expected[i].first) << (inputs ? "input " : "output ") << i;
        EXPECT_EQ(semantics[i].UsageIndex, expected[i].second) << (inputs ? "input " : "output ") << i;
      }
    }
  }
  UINT count = 0;
  const DWORD bad[] = {0xFFFE0400, 0x0000FFFF};
  EXPECT_EQ(D3DXGetShaderInputSemantics(bad, nullptr, &count), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetShaderSize(bad), 0u);
  EXPECT_EQ(D3DXGetShaderSize(nullptr), 0u);
  EXPECT_EQ(D3DXGetShaderVersion(nullptr), 0u);
  EXPECT_EQ(D3DXGetVertexShaderProfile(nullptr), nullptr);
}

}  // namespace
