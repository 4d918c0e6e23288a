// One triangle that covers the target: (-1, 1), (3, 1), (-1, -3).
void main(uint id : SV_VertexID, out float2 coordinates : TEXCOORD, out float4 position : SV_POSITION) {
    float u = (id & 1) * 2.0;
    float v = id & 2;
    position = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    coordinates = float2(u, v);
}
