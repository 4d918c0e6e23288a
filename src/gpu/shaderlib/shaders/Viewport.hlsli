cbuffer constBuffer_vs : register(b1) {
    float2 viewportSize;
    float2 unused_b1;
};

// From pixels, with the origin at the top left. A macro, because the build's compiler cannot call functions.
#define TO_CLIP_SPACE(pixel) float4((pixel) / viewportSize * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0)
