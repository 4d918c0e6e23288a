// The DXBC container: a header with a checksum, and tagged chunks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shadertool {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

struct Chunk {
    std::string tag;  // four letters
    Words content;
};

Bytes BuildContainer(std::span<const Chunk> chunks);

// Throws std::out_of_range for a container that is cut short.
std::vector<Chunk> ReadChunks(const Bytes& container);

// Whether the checksum in the header is the one that Direct3D demands of the rest.
bool HasValidChecksum(std::span<const uint8_t> container);

}  // namespace shadertool
