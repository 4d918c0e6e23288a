#include "tools/shaders/Container.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace shadertool {
namespace {

using Digest = std::array<uint32_t, 4>;
using Block = std::array<uint32_t, 16>;

enum HeaderWord { kMagic = 0, kVersion = 5, kSize, kChunkCount, kChunkOffsets };

constexpr size_t kChecksumOffset = 4;
constexpr size_t kCoveredOffset = kChecksumOffset + sizeof(Digest);

// The compression function of MD5 (RFC 1321).
void Compress(Digest& digest, const Block& block) {
    constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    auto [a, b, c, d] = digest;
    for (uint32_t step = 0; step < 64; ++step) {
        const uint32_t round = step / 16;
        const uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const uint32_t words[] = {step, 5 * step + 1, 3 * step + 5, 7 * step};
        const auto sine = static_cast<uint32_t>(std::ldexp(std::fabs(std::sin(step + 1.0)), 32));
        const uint32_t sum = a + mixes[round] + sine + block[words[round] % 16];
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kShifts[round][step % 4]);
    }
    digest = {digest[0] + a, digest[1] + b, digest[2] + c, digest[3] + d};
}

// MD5 with an ending of its own: the last block opens with the bit count and closes with a word made from it.
Digest Checksum(std::span<const uint8_t> data) {
    constexpr uint8_t kEndMark = 0x80;
    constexpr size_t kRoomInLastBlock = sizeof(Block) - 2 * sizeof(uint32_t);
    const auto bitCount = static_cast<uint32_t>(data.size() * 8);
    Digest digest = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    Block block;
    for (; data.size() >= sizeof(block); data = data.subspan(sizeof(block))) {
        std::memcpy(block.data(), data.data(), sizeof(block));
        Compress(digest, block);
    }

    Bytes tail(data.begin(), data.end());
    tail.push_back(kEndMark);
    block = {};
    if (tail.size() <= kRoomInLastBlock) {
        std::memcpy(&block[1], tail.data(), tail.size());
    } else {
        std::memcpy(block.data(), tail.data(), tail.size());
        Compress(digest, block);
        block = {};
    }
    block.front() = bitCount;
    block.back() = bitCount >> 2 | 1;
    Compress(digest, block);
    return digest;
}

uint32_t TagWord(const std::string& tag) {
    uint32_t word;
    std::memcpy(&word, tag.data(), sizeof(word));
    return word;
}

uint32_t ByteSize(const Words& words) {
    return static_cast<uint32_t>(words.size() * sizeof(uint32_t));
}

}  // namespace

Bytes BuildContainer(std::span<const Chunk> chunks) {
    Words words(kChunkOffsets + chunks.size());
    for (size_t index = 0; index < chunks.size(); ++index) {
        const Chunk& chunk = chunks[index];
        words[kChunkOffsets + index] = ByteSize(words);
        words.insert(words.end(), {TagWord(chunk.tag), ByteSize(chunk.content)});
        words.insert(words.end(), chunk.content.begin(), chunk.content.end());
    }
    words[kMagic] = TagWord("DXBC");
    words[kVersion] = 1;
    words[kSize] = ByteSize(words);
    words[kChunkCount] = static_cast<uint32_t>(chunks.size());

    Bytes container(ByteSize(words));
    std::memcpy(container.data(), words.data(), container.size());
    const Digest checksum = Checksum(std::span(container).subspan(kCoveredOffset));
    std::memcpy(&container[kChecksumOffset], checksum.data(), sizeof(checksum));
    return container;
}

std::vector<Chunk> ReadChunks(const Bytes& container) {
    Words words(container.size() / sizeof(uint32_t));
    std::memcpy(words.data(), container.data(), ByteSize(words));
    std::vector<Chunk> chunks(words.at(kChunkCount));
    for (size_t index = 0; index < chunks.size(); ++index) {
        const size_t start = words.at(kChunkOffsets + index) / sizeof(uint32_t);
        chunks[index].tag.assign(reinterpret_cast<const char*>(&words.at(start)), sizeof(uint32_t));
        for (size_t word = 0; word < words.at(start + 1) / sizeof(uint32_t); ++word)
            chunks[index].content.push_back(words.at(start + 2 + word));
    }
    return chunks;
}

bool HasValidChecksum(std::span<const uint8_t> container) {
    if (container.size() < kCoveredOffset)
        return false;
    const Digest checksum = Checksum(container.subspan(kCoveredOffset));
    return std::memcmp(&container[kChecksumOffset], checksum.data(), sizeof(checksum)) == 0;
}

}  // namespace shadertool
