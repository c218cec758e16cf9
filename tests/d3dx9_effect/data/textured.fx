// A DX9-style effect: parameters, a sampler_state, tex2D and DX9 semantics.
#include "common.fxh"

float4x4 mWVP;
float4 Tint = { 1, 1, 1, 1 };
texture DecaleTex;
sampler Samp = sampler_state
{
    Texture = <DecaleTex>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct VS_OUTPUT
{
    float4 Pos : POSITION;
    float4 Diff : COLOR0;
    float2 Tex : TEXCOORD0;
};

VS_OUTPUT VS(float3 Pos : POSITION, float4 Diff : COLOR0, float2 Tex : TEXCOORD0, uniform float scale)
{
    VS_OUTPUT Out;
    Out.Pos = mul(float4(Pos * scale, 1), mWVP);
    Out.Diff = Diff;
    Out.Tex = Tex;
    return Out;
}

float4 PS(float4 Diff : COLOR0, float2 Tex : TEXCOORD0) : COLOR
{
    return SHADE(tex2D(Samp, Tex) * Diff);
}

technique TShader
{
    pass P0
    {
        VertexShader = compile vs_1_1 VS(1.0);
        PixelShader = compile ps_2_0 PS();
    }
}

technique TNoCull
{
    pass P0
    {
        CullMode = None;
        VertexShader = compile vs_1_1 VS(1.0);
        PixelShader = compile ps_2_0 PS();
    }
}
