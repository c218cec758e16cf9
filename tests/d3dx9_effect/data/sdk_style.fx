// An effect in the style of the era's samples: semantics and annotations,
// shader variables, bools and ints, casts, registers, a fixed-function pass.
#define MAX_LIGHTS 2
#define LERP3(a, b, t) lerp(a, b, t)

float4x4 matWorldViewProj : WORLDVIEWPROJECTION < string UIName = "WVP"; >;
float4x4 matWorld : WORLD;
float3 LightDir[MAX_LIGHTS] = { {0, 0, -1}, {0, -1, 0} };
float4 Ambient : register(c20) = { 0.1, 0.1, 0.1, 1.0 };
bool bUseTexture = true;
int NumLights = 1;
half Gloss < float UIMin = 0; float UIMax = 1; string UIWidget = "slider"; > = 0.5;
static const float kPi = 3.14159;
string Description = "SDK style";
texture Diffuse < string ResourceName = "diffuse.png"; >;
sampler2D DiffuseSampler = sampler_state
{
    texture = <Diffuse>;
    AddressU = WRAP; AddressV = WRAP;
    MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = POINT;
};

struct VS_INPUT
{
    float4 Position : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float4 Color : COLOR0;
    float2 TexCoord : TEXCOORD0;
};

VS_OUTPUT MainVS(VS_INPUT In, uniform int lights)
{
    VS_OUTPUT Out = (VS_OUTPUT)0;
    Out.Position = mul(In.Position, matWorldViewProj);
    float3 n = normalize(mul(In.Normal, (float3x3)matWorld));
    float3 c = Ambient.rgb;
    for (int i = 0; i < lights; i++)
        c += saturate(dot(n, -LightDir[i]));
    Out.Color = float4(LERP3(c, c * Gloss, 0.5), 1);
    Out.TexCoord = In.TexCoord;
    return Out;
}

float4 MainPS(VS_OUTPUT In) : COLOR0
{
    float4 c = In.Color;
    if (bUseTexture)
        c *= tex2D(DiffuseSampler, In.TexCoord);
    return c * (NumLights > 0 ? 1.0 : kPi);
}

VertexShader vsMain = compile vs_2_0 MainVS(MAX_LIGHTS);
PixelShader psMain = compile ps_2_0 MainPS();

technique Programmable < string Script = "Pass=p0;"; >
{
    pass p0 < string Script = "Draw=geometry;"; >
    {
        VertexShader = (vsMain);
        PixelShader = (psMain);
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        AlphaBlendEnable = FALSE;
        CullMode = CCW;
    }
}

technique FixedFunction
{
    pass p0
    {
        Lighting = FALSE;
        Texture[0] = <Diffuse>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AddressU[0] = Clamp;
        VertexShader = NULL;
        PixelShader = NULL;
    }
}
