// Lighting helpers, included by sas_common.fxh (which names this file in
// another letter case, as files written on a case-insensitive disk do).
#ifndef SAS_LIGHTING_FXH
#define SAS_LIGHTING_FXH

float3 LightDirection < string UIName = "Light direction"; string Space = "World"; > = {0, 0, 1};

void Lambert(float3 normal, float3 toLight, out float diffuse)
{
    diffuse = saturate(dot(normalize(normal), normalize(toLight)));
}

#endif
