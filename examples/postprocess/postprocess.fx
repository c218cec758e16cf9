// The effect of the post-processing sample: the scene drawn into a float
// target with colours above 1, a bright pass with a horizontal blur into a
// half-size target, a vertical blur, and the composite with a tone map.

float4x4 mWorldViewProj;
float Intensity = 2.0;          // how far above 1 the lit faces go
float2 SourceTexel;             // 1 / size of the texture sampled
float2 HalfPixel;               // half a pixel of the target, in clip units
float BrightThreshold = 1.0;
float BloomScale = 1.5;

texture SceneTex;
texture BlurTex;

sampler SceneSampler = sampler_state
{
    Texture = <SceneTex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler BlurSampler = sampler_state
{
    Texture = <BlurTex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct SCENE_OUT
{
    float4 Pos : POSITION;
    float4 Diff : COLOR0;
};

SCENE_OUT SceneVS(float3 Pos : POSITION, float4 Diff : COLOR0)
{
    SCENE_OUT Out;
    Out.Pos = mul(float4(Pos, 1), mWorldViewProj);
    Out.Diff = Diff;
    return Out;
}

float4 ScenePS(float4 Diff : COLOR0) : COLOR
{
    // Colours of the lit faces go above 1; the float target keeps them.
    return float4(Diff.rgb * Intensity, 1);
}

struct QUAD_OUT
{
    float4 Pos : POSITION;
    float2 Tex : TEXCOORD0;
};

// Full-screen quads in clip space, moved by half a pixel so texel centres
// meet pixel centres.
QUAD_OUT QuadVS(float3 Pos : POSITION, float2 Tex : TEXCOORD0)
{
    QUAD_OUT Out;
    Out.Pos = float4(Pos.xy + float2(-HalfPixel.x, HalfPixel.y), 0.5, 1);
    Out.Tex = Tex;
    return Out;
}

static const float Weights[5] = { 0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216 };

float4 BlurHorizontalPS(float2 Tex : TEXCOORD0) : COLOR
{
    // Only what lies above the threshold blooms.
    float3 sum = max(tex2D(SceneSampler, Tex).rgb - BrightThreshold, 0) * Weights[0];
    for (int i = 1; i < 5; i++)
    {
        float2 offset = float2(SourceTexel.x * i * 2, 0);
        sum += max(tex2D(SceneSampler, Tex + offset).rgb - BrightThreshold, 0) * Weights[i];
        sum += max(tex2D(SceneSampler, Tex - offset).rgb - BrightThreshold, 0) * Weights[i];
    }
    return float4(sum, 1);
}

float4 BlurVerticalPS(float2 Tex : TEXCOORD0) : COLOR
{
    float3 sum = tex2D(BlurSampler, Tex).rgb * Weights[0];
    for (int i = 1; i < 5; i++)
    {
        float2 offset = float2(0, SourceTexel.y * i);
        sum += tex2D(BlurSampler, Tex + offset).rgb * Weights[i];
        sum += tex2D(BlurSampler, Tex - offset).rgb * Weights[i];
    }
    return float4(sum, 1);
}

float4 CompositePS(float2 Tex : TEXCOORD0) : COLOR
{
    float3 hdr = tex2D(SceneSampler, Tex).rgb + tex2D(BlurSampler, Tex).rgb * BloomScale;
    // Reinhard: every value lands below 1.
    return float4(hdr / (1 + hdr), 1);
}

technique Scene
{
    pass P0
    {
        VertexShader = compile vs_2_0 SceneVS();
        PixelShader = compile ps_2_0 ScenePS();
        ZEnable = true;
        CullMode = CCW;
    }
}

technique BlurHorizontal
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 BlurHorizontalPS();
        ZEnable = false;
        CullMode = None;
    }
}

technique BlurVertical
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 BlurVerticalPS();
        ZEnable = false;
        CullMode = None;
    }
}

technique Composite
{
    pass P0
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 CompositePS();
        ZEnable = false;
        CullMode = None;
    }
}
