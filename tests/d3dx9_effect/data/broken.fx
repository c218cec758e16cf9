// Line 7 uses a name that does not exist.
float4x4 mWVP;

float4 VS(float4 Pos : POSITION) : POSITION
{
    float4 p = mul(Pos, mWVP);
    return p * missingScale;
}

float4 PS() : COLOR { return 1; }

technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
