// Shared declarations of sas_style.fx.
#include "shared\lighting.fxh"
#include "Shared/Lighting.fxh"

float4x4 WorldViewProj : WORLDVIEWPROJECTION < string UIWidget = "None"; >;
float4x3 Bones[4] : BONES;

struct VS_IN
{
    float4 Position : POSITION;
    float2 Uv       : TEXCOORD0;
};

struct VS_OUT
{
    float4 Position : POSITION;
    float2 Uv       : TEXCOORD0;
    float4 Tint     : COLOR0;
};
