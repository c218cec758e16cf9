// An effect in the style of the shader tools' exports: a standard-globals
// script, annotated parameters, an #include tree, several techniques (the
// last one the device cannot run, for ValidateTechnique), two passes with
// blending, loops, out parameters, an array of matrices, shader models from
// 1.x to 3.0, and passes that mix shaders with the fixed-function pipeline.
#include "sas_common.fxh"

float Script : STANDARDSGLOBAL <
    string UIWidget = "none";
    string ScriptClass = "object";
    string ScriptOrder = "standard";
    string ScriptOutput = "color";
    string Script = "Technique=Technique?"
                    "Fallback:"
                    "Main;";
> = 0.8;

float4 Tint : DIFFUSE < string UIName = "Tint"; string UIWidget = "Color"; > = {1.0, 0.5, 0.25, 1.0};
float Steps < string UIWidget = "slider"; float UIMin = 1; float UIMax = 8; int UIStep = 1, UIPrecision = 0; > = 4;

texture BaseTex < string ResourceName = "base.dds"; string ResourceType = "2D"; >;
sampler2D BaseSampler
{
    Texture = <BaseTex>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

VS_OUT SkinnedVS(VS_IN input, uniform int boneCount)
{
    VS_OUT o = (VS_OUT)0;
    float3 p = 0;
    for (int i = 0; i < boneCount; i++)
        p += mul(input.Position, Bones[i]) / boneCount;
    o.Position = mul(float4(p, 1), WorldViewProj);
    o.Uv = input.Uv;
    float lit;
    Lambert(float3(0, 0, 1), LightDirection, lit);
    o.Tint = Tint * lit;
    return o;
}

float4 TexturedPS(float2 uv : TEXCOORD0, float4 tint : COLOR0) : COLOR
{
    float4 sum = 0;
    [unroll] for (int i = 0; i < 4; ++i)
        sum += tex2D(BaseSampler, uv) * 0.25;
    return sum * tint;
}

float4 TintPS(float4 tint : COLOR0) : COLOR { return tint * 0.5; }

technique Main < string Script = "Pass=Base;" "Pass=Glow;"; >
{
    pass Base < string Script = "Draw=geometry;"; >
    {
        VertexShader = compile vs_3_0 SkinnedVS(4);
        PixelShader  = compile ps_3_0 TexturedPS();
        ZEnable = true; ZWriteEnable = true; CullMode = None;
        AlphaBlendEnable = false;
    }
    pass Glow
    {
        VertexShader = compile vs_1_1 SkinnedVS(1);
        PixelShader  = compile ps_1_4 TintPS();
        ZFunc = LessEqual;
        AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = Add;
        ColorWriteEnable = Red | Green | Blue;
    }
}

// The pixel shader over the fixed-function vertex stage.
technique Fallback
{
    pass P0 { Lighting = false; CullMode = None; PixelShader = compile ps_2_0 TintPS(); }
}

// A vertex shader over the fixed-function texture stages.
technique VertexOnly
{
    pass P0
    {
        VertexShader = compile vs_2_0 SkinnedVS(1);
        CullMode = None;
        Sampler[0] = (BaseSampler);
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
    }
}

// Reads a texture in its vertex shader: the device cannot run it here, so
// FindNextValidTechnique passes it over.
float4 FetchVS(float4 p : POSITION) : POSITION { return p + tex2Dlod(BaseSampler, float4(0, 0, 0, 0)); }
technique VertexTexture
{
    pass P0 { VertexShader = compile vs_3_0 FetchVS(); PixelShader = compile ps_3_0 TintPS(); }
}

technique FixedFunction
{
    pass P0
    {
        VertexShader = NULL; PixelShader = NULL;
        Lighting = FALSE; CullMode = None;
        Sampler[0] = (BaseSampler);
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    }
}
