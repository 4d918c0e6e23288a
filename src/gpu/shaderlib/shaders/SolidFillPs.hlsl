cbuffer constBuffer_solidfill_ps : register(b2) {
    float4 solidFillColor;
};

float4 main() : SV_Target {
    return solidFillColor;
}
