#include "Viewport.hlsli"

float4 main(float3 position : POSITION) : SV_POSITION {
    return TO_CLIP_SPACE(position.xy);
}
