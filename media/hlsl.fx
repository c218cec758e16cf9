// hlsl.fx: the ewer's effect. Per-pixel diffuse and specular light from a point
// light given in the mesh's own coordinates, the subset's glaze texture, and a
// golden lustre band that climbs the ewer once every ten seconds (fShift).

float4x4 mWVP;      // world * view * projection
float4   LightPos;  // light position in object space (w is 0)
float    fShift;    // 0 .. 1, once every ten seconds
texture  DecaleTex; // the subset's texture; null for the gilt parts

sampler DecaleSamp = sampler_state
{
    Texture   = <DecaleTex>;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
    MipFilter = LINEAR;
    AddressU  = WRAP;
    AddressV  = CLAMP;
};

struct VS_OUTPUT
{
    float4 Pos    : POSITION;
    float2 Tex    : TEXCOORD0;
    float3 Normal : TEXCOORD1;
    float3 Light  : TEXCOORD2;
    float3 Eye    : TEXCOORD3;
    float  Height : TEXCOORD4;
};

VS_OUTPUT VS(float4 Pos : POSITION, float3 Normal : NORMAL, float2 Tex : TEXCOORD0)
{
    VS_OUTPUT Out = (VS_OUTPUT)0;
    Out.Pos    = mul(Pos, mWVP);
    Out.Tex    = Tex;
    Out.Normal = Normal;
    Out.Light  = LightPos.xyz - Pos.xyz;
    // The fourth column of mWVP is the camera's viewing axis in object space
    // (clip w is the view depth); the eye lies against it.
    Out.Eye    = -float3(mWVP._14, mWVP._24, mWVP._34);
    Out.Height = Pos.y;
    return Out;
}

float4 PS(float2 Tex    : TEXCOORD0,
          float3 Normal : TEXCOORD1,
          float3 Light  : TEXCOORD2,
          float3 Eye    : TEXCOORD3,
          float  Height : TEXCOORD4) : COLOR
{
    float3 N = normalize(Normal);
    float3 L = normalize(Light);
    float3 E = normalize(Eye);
    float3 H = normalize(L + E);

    float  diffuse  = saturate(dot(N, L));
    float  specular = pow(saturate(dot(N, H)), 40.0) * step(0.0, dot(N, L));

    // Sampling with no texture set gives black; the glaze image never is
    // (one channel is always above one half), so black means "gilt".
    float4 decal = tex2D(DecaleSamp, Tex);
    float  bare  = saturate(1.0 - 8.0 * max(decal.r, max(decal.g, decal.b)));
    float3 albedo = decal.rgb + bare * float3(0.85, 0.64, 0.24);

    // The lustre: a soft golden band whose height follows fShift, climbing
    // from the foot to above the lip once every ten seconds.
    float  bandY  = lerp(-1.2, 1.2, fShift);
    float  d      = (Height - bandY) / 0.15;
    float  lustre = 0.85 * exp(-d * d);

    float3 color = albedo * (0.25 + 0.75 * diffuse)
                 + (0.55 + 0.45 * bare) * specular;
    color = lerp(color, color * float3(1.0, 0.7, 0.3) + 0.15 * diffuse, lustre);
    return float4(saturate(color), 1.0);
}

technique TShader
{
    pass P0
    {
        VertexShader = compile vs_1_1 VS();
        PixelShader  = compile ps_2_0 PS();
    }
}
