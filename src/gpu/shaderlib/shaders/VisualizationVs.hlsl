#include "Viewport.hlsli"

// The position comes last, so that the pixel shader's inputs can leave it out.
void main(float3 position : POSITION, float4 color : COLOR,
          out float4 outColor : COLOR, out float4 outPosition : SV_POSITION) {
    outColor = color;
    outPosition = TO_CLIP_SPACE(position.xy);
}
