// What Windows demands of bytecode and Wine lets pass.
#include <windows.h>

#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/util/Handles.h"
#include "gpu/shaderlib/Bytecode.h"
#include "tools/shaders/Assembler.h"
#include "tools/shaders/Container.h"

namespace {

using namespace shadertool;
using namespace ShaderLib;

Bytes CompilePixelShader(const std::string& source) {
    ComPtr<ID3DBlob> code;
    if (FAILED(D3DCompile(source.data(), source.size(), "", nullptr, nullptr, "main", "ps_5_0", 0, 0, &code, nullptr)))
        throw std::runtime_error("does not compile: " + source);
    const auto* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
    // Copies the code out, because the blob is released on return.
    return {bytes, bytes + code->GetBufferSize()};
}

// Without a SHEX chunk the result is empty, and at() in the caller then throws instead of reading
// past the end.
Words Program(const Bytes& container) {
    for (const Chunk& chunk : ReadChunks(container)) {
        if (chunk.tag == "SHEX")
            return chunk.content;
    }
    return {};
}

TEST(Bytecode, OurContainersEqualTheCompilersAtEveryLengthOfTheLastBlock) {
    std::set<size_t> remainders;
    // The names have 1, 5, 9 and so on up to 61 characters, 16 in all. Container sizes are
    // multiples of 4, so 16 remainders modulo 64 are all there can be.
    for (std::string name = "a"; name.size() < 64; name += "bcde") {
        Bytes compiled = CompilePixelShader("float4 main(float4 c : " + name + ") : SV_Target { return c; }");
        remainders.insert(compiled.size() % 64);
        EXPECT_EQ(BuildContainer(ReadChunks(compiled)), compiled);
        EXPECT_TRUE(HasValidChecksum(compiled));
        // One flipped bit in the last byte must be enough to break the checksum.
        compiled.back() ^= 1;
        EXPECT_FALSE(HasValidChecksum(compiled));
    }
    EXPECT_EQ(remainders.size(), 16);
}

TEST(Bytecode, AllSevenAreSealedModel5Containers) {
    // The upper half is the kind of shader, and 0x50 in the lower half is model 5.0.
    constexpr uint32_t kPixel = 0x00050, kVertex = 0x10050, kCompute = 0x50050;
    const std::pair<Bytecode, uint32_t> shaders[] = {
        {kSolidFillVs, kVertex},    {kSolidFillPs, kPixel}, {kAlphaBlendCs, kCompute}, {kVisualizationVs, kVertex},
        {kVisualizationPs, kPixel}, {kDimVs, kVertex},      {kDimPs, kPixel}};
    for (const auto& [code, version] : shaders) {
        EXPECT_TRUE(HasValidChecksum(code));
        const Words program = Program({code.begin(), code.end()});
        EXPECT_EQ(program.at(0), version);
        // The second word is the program's length in words, counting the first two.
        EXPECT_EQ(program.at(1), program.size());
    }
}

TEST(Bytecode, TheAssemblerRefusesWhatItDoesNotKnow) {
    // Indentation, a negated operand, a trailing comment and a Windows line end are all accepted.
    EXPECT_NO_THROW(Assemble("cs_5_0\n  mov r0.x, -cb0[1].y  // fine\r\n"));
    // The version line has to come first, even before a known instruction.
    EXPECT_THROW(Assemble("ret"), std::runtime_error);
    // Each line strays in one respect, such as an unknown instruction, one operand too few or one
    // too many.
    for (const std::string line : {"sub r0.x, r0.x, r0.y", "mov r0.x", "mov r0.x, r0.y, r0.z", "mov q0.x, r0.y",
                                   "mov r0.xy, r1.xy", "mov r0, r1.x", "mov r0.r, r1.x", "dcl_temps 3x"})
        EXPECT_THROW(Assemble("cs_5_0\n" + line), std::runtime_error) << line;
}

}  // namespace
