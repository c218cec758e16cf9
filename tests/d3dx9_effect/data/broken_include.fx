// The error sits in the included file, line 3.
#include "broken.fxh"
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
