Texture2D inputTexture : register(t0);
SamplerState textureSampler : register(s0);

cbuffer DimBuffer : register(b0) {
    float dimFactor;
};

float4 main(float2 coordinates : TEXCOORD) : SV_TARGET {
    float4 color = inputTexture.Sample(textureSampler, coordinates);
    return float4(color.rgb * dimFactor, color.a);
}
