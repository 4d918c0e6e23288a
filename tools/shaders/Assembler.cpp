#include "tools/shaders/Assembler.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string>

namespace shadertool {
namespace {

using Text = std::string_view;

// The opcode token.
constexpr uint32_t kRefactoringAllowed = 1 << 11;
constexpr uint32_t kTexture2D = 3;
constexpr uint32_t kDeclaresTexture2D = kTexture2D << 11;
constexpr uint32_t kTestsNonZero = 1 << 18;
constexpr uint32_t kLengthShift = 24;
constexpr uint32_t kExtended = 1u << 31;  // of any token: another follows that belongs to it

constexpr uint32_t kFloat4 = 0x5555;
constexpr uint32_t kResourceDimension = 2 | kTexture2D << 6;
constexpr uint32_t kResourceReturnType = 3 | kFloat4 << 6;

// The operand token.
constexpr uint32_t kOneComponent = 1;
constexpr uint32_t kFourComponents = 2;
constexpr uint32_t kSwizzleMode = 1 << 2;
constexpr uint32_t kSelectMode = 2 << 2;
constexpr uint32_t kComponentsShift = 4;
constexpr uint32_t kRegisterShift = 12;
constexpr uint32_t kIndexCountShift = 20;
constexpr uint32_t kImmediate = 4 << kRegisterShift;
constexpr uint32_t kNegated = 1 | 1 << 6;

constexpr uint32_t kComputeShader50 = 5 << 16 | 5 << 4;
constexpr uint32_t kNeedsTypedLoadsOfMoreFormats = 0x800;

// `operands` has a letter for each: d is written to, s is read, t is a texture being declared, c is a constant buffer
// being declared, n is a number, g is a global flag.
struct Instruction {
    uint32_t opcode;
    Text operands;
    bool readsTexture = false;
};

const std::map<Text, Instruction> kInstructions = {
    {"add", {0, "dss"}},
    {"and", {1, "dss"}},
    {"endif", {21, ""}},
    {"iadd", {30, "dss"}},
    {"if_nz", {31 | kTestsNonZero, "s"}},
    {"ld", {45, "dss", true}},
    {"mad", {50, "dsss"}},
    {"mov", {54, "ds"}},
    {"mul", {56, "dss"}},
    {"ret", {62, ""}},
    {"ult", {79, "dss"}},
    {"dcl_resource_texture2d", {88 | kDeclaresTexture2D, "t"}},
    {"dcl_constantbuffer", {89, "c"}},
    {"dcl_input", {95, "d"}},
    {"dcl_temps", {104, "n"}},
    {"dcl_globalFlags", {106, "g"}},
    {"dcl_thread_group", {155, "nnn"}},
    {"dcl_uav_typed_texture2d", {156 | kDeclaresTexture2D, "t"}},
    {"ld_uav_typed", {163, "dss", true}},
    {"store_uav_typed", {164, "dss"}},
};

const std::map<Text, uint32_t> kRegisters = {{"r", 0}, {"t", 7}, {"cb", 8}, {"u", 30}, {"vThreadID", 32}};

void Require(bool holds, const char* complaint) {
    if (!holds)
        throw std::runtime_error(complaint);
}

Text Trimmed(Text text) {
    constexpr Text kBlanks = " \t\r";
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// Takes what precedes the separator, and the separator, off the front of `rest`.
Text Take(Text& rest, char separator) {
    const Text front = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(front.size() + 1, rest.size()));
    return Trimmed(front);
}

template <class Number>
Number Parse(Text text) {
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    Require(error == std::errc() && end == text.data() + text.size(), "not a number");
    return number;
}

// A destination has a mask; a source has a swizzle of four components, or selects one.
uint32_t EncodeComponents(Text letters, bool isDestination) {
    Require(isDestination ? !letters.empty() : letters.size() == 1 || letters.size() == 4, "wrong component count");
    uint32_t bits = 0;
    for (size_t place = 0; place < letters.size(); ++place) {
        const size_t component = Text("xyzw").find(letters[place]);
        Require(component != Text::npos, "unknown component");
        bits |= isDestination ? 1 << component : component << 2 * place;
    }
    const uint32_t mode = isDestination ? 0 : letters.size() == 1 ? kSelectMode : kSwizzleMode;
    return kFourComponents | mode | bits << kComponentsShift;
}

// "r0", "cb0[1]" or "vThreadID".
void AppendRegister(Words& out, Text text, uint32_t components, bool negated = false) {
    const Text name = text.substr(0, text.find_first_of("0123456789"));
    Require(kRegisters.contains(name), "unknown register");
    text.remove_prefix(name.size());
    Words indices;
    if (!text.empty())
        indices.push_back(Parse<uint32_t>(Take(text, '[')));
    if (!text.empty())
        indices.push_back(Parse<uint32_t>(Take(text, ']')));

    out.push_back(components | kRegisters.at(name) << kRegisterShift | indices.size() << kIndexCountShift |
                  (negated ? kExtended : 0));
    if (negated)
        out.push_back(kNegated);
    out.insert(out.end(), indices.begin(), indices.end());
}

// "l(0)" or "l(1.0)", for as many components as the destination has.
void AppendLiteral(Words& out, Text text, size_t componentCount) {
    Take(text, '(');
    const Text number = Take(text, ')');
    const bool isFloat = number.find('.') != Text::npos;
    out.push_back(kImmediate | (componentCount == 1 ? kOneComponent : kFourComponents));
    out.insert(out.end(), componentCount == 1 ? 1 : 4,
               isFloat ? std::bit_cast<uint32_t>(Parse<float>(number)) : Parse<uint32_t>(number));
}

Words EncodeInstruction(const Instruction& instruction, Text operands) {
    Words out = {instruction.opcode};
    if (instruction.readsTexture)
        out = {instruction.opcode | kExtended, kResourceDimension | kExtended, kResourceReturnType};
    size_t writtenComponents = 1;
    for (const char kind : instruction.operands) {
        Text operand = Take(operands, ',');
        Require(!operand.empty(), "too few operands");
        if (kind == 'n') {
            out.push_back(Parse<uint32_t>(operand));
        } else if (kind == 'g') {
            Require(operand == "refactoringAllowed", "unknown flag");
            out.front() |= kRefactoringAllowed;
        } else if (kind == 't') {
            AppendRegister(out, operand, 0);
            out.push_back(kFloat4);
        } else if (kind == 'c') {
            AppendRegister(out, operand, EncodeComponents("xyzw", false));
        } else if (kind == 'd') {
            const Text name = Take(operand, '.');
            AppendRegister(out, name, EncodeComponents(operand, true));
            writtenComponents = operand.size();
        } else if (operand.starts_with("l(")) {
            AppendLiteral(out, operand, writtenComponents);
        } else {
            const bool negated = operand.starts_with('-');
            const Text name = Take(operand, '.').substr(negated);
            AppendRegister(out, name, EncodeComponents(operand, false), negated);
        }
    }
    Require(operands.empty(), "too many operands");
    out.front() |= out.size() << kLengthShift;
    return out;
}

void AppendLine(Words& program, uint32_t& features, Text line) {
    const Text mnemonic = Take(line, ' ');
    if (program.empty()) {
        Require(mnemonic == "cs_5_0", "the listing must open with cs_5_0");
        program = {kComputeShader50, 0};
    } else {
        Require(kInstructions.contains(mnemonic), "unknown instruction");
        const Words tokens = EncodeInstruction(kInstructions.at(mnemonic), line);
        program.insert(program.end(), tokens.begin(), tokens.end());
    }
    program[1] = static_cast<uint32_t>(program.size());
    // Every GPU can load a single 32-bit component from an unordered-access view, but not every one a float4.
    if (mnemonic == "ld_uav_typed")
        features |= kNeedsTypedLoadsOfMoreFormats;
}

}  // namespace

Bytes Assemble(std::string_view listing) {
    Words program;
    uint32_t features = 0;
    while (!listing.empty()) {
        Text line = Take(listing, '\n');
        line = Trimmed(line.substr(0, line.find("//")));
        try {
            if (!line.empty())
                AppendLine(program, features, line);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string(error.what()) + ": " + std::string(line));
        }
    }
    const Words noSignature = {0, 8};  // no elements, and the offset at which they would start
    const Chunk chunks[] = {{"ISGN", noSignature}, {"OSGN", noSignature}, {"SHEX", program}, {"SFI0", {features, 0}}};
    return BuildContainer(chunks);
}

}  // namespace shadertool
