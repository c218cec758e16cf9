float4 VS(float4 Pos : POSITION) : POSITION { return Pos; }
float4 PS() : COLOR
{ return float4(1, 1, 1) }
