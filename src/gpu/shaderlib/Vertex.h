#pragma once

#include <cstdint>

namespace ShaderLib {

// Positions are in pixels of the render target.
struct Vertex {
    float x;
    float y;
    float z;
};

struct VertexWithColor {
    float x;
    float y;
    float z;
    float red;
    float green;
    float blue;
    float alpha;
};

struct Color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

}  // namespace ShaderLib
