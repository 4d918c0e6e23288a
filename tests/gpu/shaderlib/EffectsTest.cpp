// The effects as real shaders on Wine's Direct3D 11, each against a model on the CPU.
#include <windows.h>

#include <d3d11.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/Rect.h"
#include "core/log/Format.h"
#include "gpu/shaderlib/AlphaBlend.h"
#include "gpu/shaderlib/Bytecode.h"
#include "gpu/shaderlib/DimShader.h"
#include "gpu/shaderlib/IdlePipeline.h"
#include "gpu/shaderlib/SingleDrawRenderer.h"
#include "gpu/shaderlib/SolidFill.h"
#include "gpu/shaderlib/Visualization.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"

namespace {

using namespace ShaderLib;
using namespace tev::gfx;
using ShaderLib::AlphaBlend;  // not GDI's

constexpr UINT kDrawable = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
// The unordered access flag decides how AlphaBlend works: with it the shader writes straight to
// the texture, without it through a temporary one.
constexpr UINT kBlendable = kDrawable | D3D11_BIND_UNORDERED_ACCESS;

// A texture, and the pixels that it should hold.
struct Picture {
    // Unchecked, so coordinates must lie inside the picture; ForEachIn cuts a rectangle to it
    // first.
    uint32_t& At(int x, int y) { return model[y * width + x]; }

    template <class Visit>
    void ForEachIn(const RECT& rect, Visit visit) {
        // A rectangle that hangs over is cut to the picture, and for an empty or inverted one the
        // loops do not run.
        const RECT area = Intersection(rect, RectFromSize(width, height));
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x)
                visit(x, y);
        }
    }

    void Fill(const RECT& rect, uint32_t pixel) {
        ForEachIn(rect, [&](int x, int y) { At(x, y) = pixel; });
    }

    int width;
    int height;
    std::vector<uint32_t> model;
    ComPtr<ID3D11Texture2D> texture;
};

// In the B8G8R8A8 layout index 0 is blue, 1 green, 2 red and 3 alpha, so index 3 of 0x80FF0033 is
// 0x80.
int Channel(uint32_t pixel, int index) {
    return pixel >> 8 * index & 0xFF;
}

uint32_t Opaque(Color color) {
    // {9, 200, 77} becomes 0xFF09C84D.
    return 0xFF000000 | color.red << 16 | color.green << 8 | color.blue;
}

// `over` weighted against `under`, with the alpha of `under`.
uint32_t Mix(uint32_t over, uint32_t under, double weight) {
    // A weight of 0.25 between 200 over 100 gives 125. Weights of 0 and 1 return one side
    // unrounded, which the exact comparisons rely on.
    uint32_t pixel = under & 0xFF000000;
    for (int index = 0; index < 3; ++index)
        pixel |= std::lround(Channel(over, index) * weight + Channel(under, index) * (1 - weight)) << 8 * index;
    return pixel;
}

ULONG ReferenceCount(IUnknown* object) {
    // Release returns the count that is left, which after the AddRef is the count from before the
    // call.
    object->AddRef();
    return object->Release();
}

class Effects : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                   D3D11_SDK_VERSION, &device_, nullptr, &immediate_));
        ASSERT_HRESULT_SUCCEEDED(device_->CreateDeferredContext(0, &deferred_));
    }

    Picture Noise(int width, int height, UINT bindFlags = kDrawable, DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM) {
        Picture picture = {width, height, std::vector<uint32_t>(width * height)};
        // Passed by reference so that the generator moves on; a copy would give every picture the
        // same pixels.
        std::ranges::generate(picture.model, std::ref(random_));
        const D3D11_TEXTURE2D_DESC desc = {UINT(width), UINT(height),        1,        1, format,
                                           {1},         D3D11_USAGE_DEFAULT, bindFlags};
        // Four bytes a pixel holds for the default format and for the ten-bit one, so the same
        // words serve as content for both.
        const D3D11_SUBRESOURCE_DATA content = {picture.model.data(), UINT(width) * 4};
        EXPECT_HRESULT_SUCCEEDED(device_->CreateTexture2D(&desc, &content, &picture.texture));
        return picture;
    }

    void ExecuteRecorded() {
        ComPtr<ID3D11CommandList> list;
        // TRUE keeps the deferred context's state, so a test can still see what an effect left
        // bound there. The TRUE below does the same for the immediate context.
        ASSERT_HRESULT_SUCCEEDED(deferred_->FinishCommandList(TRUE, &list));
        immediate_->ExecuteCommandList(list.Get(), TRUE);
    }

    std::vector<uint32_t> ReadBack(const Picture& picture) {
        D3D11_TEXTURE2D_DESC desc;
        picture.texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        // A staging texture may have no bind flags, so those copied from the picture are cleared.
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        EXPECT_HRESULT_SUCCEEDED(device_->CreateTexture2D(&desc, nullptr, &staging));
        immediate_->CopyResource(staging.Get(), picture.texture.Get());
        D3D11_MAPPED_SUBRESOURCE mapped;
        EXPECT_HRESULT_SUCCEEDED(immediate_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        std::vector<uint32_t> pixels(picture.model.size());
        // The mapped rows may be padded, so they are packed one at a time.
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(&pixels[y * desc.Width], static_cast<char*>(mapped.pData) + y * mapped.RowPitch,
                        desc.Width * 4);
        immediate_->Unmap(staging.Get(), 0);
        return pixels;
    }

    // The tolerance is for the colour; alpha is always exact.
    testing::AssertionResult Matches(const Picture& picture, int tolerance = 0) {
        const std::vector<uint32_t> pixels = ReadBack(picture);
        for (int index = 0; index < std::ssize(pixels); ++index) {
            for (int channel = 0; channel < 4; ++channel) {
                const int difference = Channel(pixels[index], channel) - Channel(picture.model[index], channel);
                // The channels are whole bytes, so a ten-bit picture, whose colours cross byte
                // borders, can be compared only with a tolerance of 0.
                if (std::abs(difference) > (channel < 3 ? tolerance : 0))
                    return testing::AssertionFailure()
                           << Format("(%d, %d) is %08x, not %08x", index % picture.width, index / picture.width,
                                     pixels[index], picture.model[index]);
            }
        }
        return testing::AssertionSuccess();
    }

    // Both ends are included.
    int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    // Left at its default seed, so a test draws the same sequence on each run and a failure can be
    // repeated.
    std::mt19937 random_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> immediate_;
    ComPtr<ID3D11DeviceContext> deferred_;
};

TEST_F(Effects, FillsOfSeveralTargetsInterleaveOnBothContexts) {
    // The sizes differ, so a fill that kept the other's target or viewport would land wrongly. At
    // a width of 3839 the steps in clip space are tiny and inexact, which brings out rounding
    // errors at the edges.
    Picture pictures[] = {Noise(97, 61), Noise(3839, 13)};
    SolidFill fills[] = {SolidFill(pictures[0].texture.Get()), SolidFill(pictures[1].texture.Get())};
    ASSERT_TRUE(fills[0].Init() && fills[1].Init());
    for (int round = 0; round < 6; ++round) {
        // Even rounds are recorded and odd ones drawn at once. The model is updated as soon as a
        // fill is issued, in both cases.
        const bool recorded = round % 2 == 0;
        for (int step = 0; step < 20; ++step) {
            const int target = Between(0, 1);
            Picture& picture = pictures[target];
            // Some overhang, and some are empty or inverted.
            const RECT rect = RectFromPositionSize(Between(-9, picture.width), Between(-9, picture.height),
                                                   Between(-5, picture.width / 2), Between(-5, 30));
            const Color color = {uint8_t(random_()), uint8_t(random_()), uint8_t(random_())};
            ASSERT_TRUE(fills[target].Render(recorded ? deferred_.Get() : immediate_.Get(), rect, color));
            picture.Fill(rect, Opaque(color));
        }
        if (recorded) {
            // The model is already ahead of the texture here, so a match would mean that the
            // deferred fills had reached it.
            EXPECT_FALSE(Matches(pictures[0])) << "recorded work ran early";
            ExecuteRecorded();
        }
        ASSERT_TRUE(Matches(pictures[0])) << "round " << round;
        ASSERT_TRUE(Matches(pictures[1])) << "round " << round;
    }
}

TEST_F(Effects, FillsTenBitTargetsAndTheWidestRectangle) {
    Picture picture = Noise(8, 8, kDrawable, DXGI_FORMAT_R10G10B10A2_UNORM);
    SolidFill fill(picture.texture.Get());
    ASSERT_TRUE(fill.Init());
    // The width of this rectangle does not fit in 32 bits, yet it has to cover the whole target.
    ASSERT_TRUE(fill.Render(immediate_.Get(), {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {255, 0, 85}));
    // Inverted, so it succeeds and draws nothing.
    ASSERT_TRUE(fill.Render(immediate_.Get(), {6, 6, 2, 2}, {1, 2, 3}));
    // Red is in the lowest ten bits and blue starts at bit 20: 255 becomes 1023, and 85 is a third
    // of that, 341. The two bits of alpha are both set.
    picture.Fill({0, 0, 8, 8}, 3u << 30 | 341 << 20 | 1023);
    EXPECT_TRUE(Matches(picture));
}

TEST_F(Effects, BlendsDirectlyAndThroughATemporaryOnBothContexts) {
    const struct {
        POINT from;
        RECT to;
    } kBlends[] = {{{3, 5}, {10, 7, 30, 27}},     // 2 x 2 groups, mostly overhang
                   {{0, 0}, {33, 0, 65, 16}},     // whole groups
                   {{39, 39}, {0, 59, 1, 60}},    // one pixel
                   {{1, 2}, {-4, 30, 9, 41}},     // starts outside the destination
                   {{30, 32}, {35, 30, 60, 50}},  // ends outside the source
                   {{0, 0}, {66, 50, 99, 99}},    // ends outside the destination
                   {{0, 0}, {50, 28, 40, 18}}};   // inverted
    for (const UINT bindFlags : {kBlendable, kDrawable}) {
        test::LogCapture log;
        Picture picture = Noise(70, 60, bindFlags);
        AlphaBlend blend(picture.texture.Get());
        SolidFill fill(picture.texture.Get());
        ASSERT_TRUE(blend.Init() && fill.Init());
        // The message is expected once for a target without unordered access and not at all
        // otherwise, so the comparison with a bool gives 1 or 0.
        EXPECT_EQ(log.Count("Temporary texture required 70 x 60."), bindFlags == kDrawable);

        // Returns to the deferred context after the immediate one, so anything that an effect
        // remembers about the last context shows.
        for (ID3D11DeviceContext* context : {deferred_.Get(), immediate_.Get(), deferred_.Get()}) {
            SCOPED_TRACE(Format("bind flags %x, context type %d", bindFlags, context->GetType()));
            // Starts again from the real pixels, so the rounding allowed below does not add up
            // from one context to the next.
            picture.model = ReadBack(picture);
            // This fill overlaps the first blend, which must therefore see it although both may be
            // only recorded. The fill after the loop covers part of that blend in turn.
            ASSERT_TRUE(fill.Render(context, {20, 10, 40, 20}, {9, 200, 77}));
            picture.Fill({20, 10, 40, 20}, Opaque({9, 200, 77}));
            for (const auto& each : kBlends) {
                // Goes out of scope before a recorded blend runs; the context holds the references
                // that the commands need.
                Picture source = Noise(40, 40, D3D11_BIND_SHADER_RESOURCE);
                ASSERT_TRUE(blend.Render(context, source.texture.Get(), {each.from.x, each.from.y}, each.to));
                // Turns source positions into destination ones. From {30, 32} to {35, 30, 60, 50}
                // the shift is (5, -2), the source covers {5, -2, 45, 38}, and only {35, 30, 45,
                // 38} changes.
                const POINT shift = {each.to.left - each.from.x, each.to.top - each.from.y};
                picture.ForEachIn(Intersection(each.to, Moved({0, 0, 40, 40}, shift.x, shift.y)), [&](int x, int y) {
                    const uint32_t over = source.At(x - shift.x, y - shift.y);
                    picture.At(x, y) = Mix(over, picture.At(x, y), Channel(over, 3) / 255.0);
                });
            }
            ASSERT_TRUE(fill.Render(context, {12, 22, 18, 33}, {1, 2, 3}));
            picture.Fill({12, 22, 18, 33}, Opaque({1, 2, 3}));
            // Done for the immediate context as well, where the list is simply empty.
            ExecuteRecorded();
            // One step of tolerance covers the difference between the GPU's rounding and that of
            // Mix.
            EXPECT_TRUE(Matches(picture, 1));
        }
    }
}

TEST_F(Effects, BlendsClearAndOpaquePixelsExactly) {
    Picture picture = Noise(32, 32, kBlendable);
    Picture source = Noise(32, 32);
    source.ForEachIn({0, 0, 32, 32}, [&](int x, int y) {
        // A checkerboard, so clear and opaque pixels are neighbours and a blend that is off by one
        // pixel fails.
        const bool opaque = (x + y) % 2;
        source.At(x, y) = (source.At(x, y) & 0xFFFFFF) | (opaque ? 0xFF000000 : 0);
        // The weight is 0 or 1, so no rounding excuses a difference and the comparison below is
        // exact.
        picture.At(x, y) = Mix(source.At(x, y), picture.At(x, y), opaque);
    });
    // The texture was created with the random alpha, before the model was changed, and needs the
    // new pixels.
    immediate_->UpdateSubresource(source.texture.Get(), 0, nullptr, source.model.data(), 32 * 4, 0);
    AlphaBlend blend(picture.texture.Get());
    ASSERT_TRUE(blend.Init() && blend.Render(immediate_.Get(), source.texture.Get(), {}, {0, 0, 32, 32}));
    EXPECT_TRUE(Matches(picture));
}

// For the effects that are given their context when they are made.
class OnContext : public Effects, public testing::WithParamInterface<D3D11_DEVICE_CONTEXT_TYPE> {
protected:
    ID3D11DeviceContext* Context() const {
        // Null stands for the immediate context, where effects draw at once.
        return GetParam() == D3D11_DEVICE_CONTEXT_DEFERRED ? deferred_.Get() : nullptr;
    }

    // The picture is there once the recorded work has been executed, and on a deferred context not before.
    testing::AssertionResult ComesToMatch(const Picture& picture, int tolerance = 0) {
        // On a deferred context the comparison must fail first, so the picture has to differ from
        // its texture before the work runs.
        EXPECT_EQ(bool(Matches(picture, tolerance)), Context() == nullptr);
        ExecuteRecorded();
        return Matches(picture, tolerance);
    }
};

INSTANTIATE_TEST_SUITE_P(, OnContext, testing::Values(D3D11_DEVICE_CONTEXT_IMMEDIATE, D3D11_DEVICE_CONTEXT_DEFERRED));

TEST_P(OnContext, DrawsLinesIntoItsOwnTargetAndIntoOthers) {
    Picture own = Noise(64, 48);
    Picture other = Noise(200, 31);
    ComPtr<ID3D11RenderTargetView> otherView;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateRenderTargetView(other.texture.Get(), nullptr, &otherView));
    Visualization visualization(own.texture.Get(), Context());
    ASSERT_TRUE(visualization.Init());

    // Lines that cross the whole target, because APIs differ in the pixels at a line's ends.
    const auto columns = [](Picture& picture, std::initializer_list<int> places) {
        std::vector<VertexWithColor> lines;
        for (const int x : places) {
            lines.insert(lines.end(), {{float(x), -9, 0, 1, 0, 0.2f, 0}, {float(x), 99, 0, 1, 0, 0.2f, 0}});
            // The lines have an alpha of 0 and are still expected in full colour, with that alpha
            // stored, so Visualization must write without blending. A green of 0 and blue of 0.2
            // give 0x0033.
            picture.Fill({x, 0, x + 1, picture.height}, 0x00FF0033);
        }
        return lines;
    };
    // The calls go to its own target, to another of a different size, and back to its own, so
    // target and viewport have to follow each call.
    ASSERT_TRUE(visualization.Render(columns(own, {10})));
    ASSERT_TRUE(visualization.Render(otherView.Get(), columns(other, {0, 7, 150, 199, 42, 43, 90, 91})));
    std::vector<VertexWithColor> lines = columns(own, {63, 30});
    // Moved down by a whole pixel, this row is the middle of row 20.
    lines.insert(lines.end(), {{-9, 19.5f, 0, 0, 1, 0, 1}, {99, 19.5f, 0, 0, 1, 0, 1}, {5, 5, 0, 1, 1, 1, 1}});
    // Filled after the columns, because the row is drawn last and wins where they cross. The
    // single vertex at (5, 5) has no partner and leaves no pixel.
    own.Fill({0, 20, 64, 21}, 0xFF00FF00);
    ASSERT_TRUE(visualization.Render(lines));
    // Drawing no vertices is a success, not an error.
    EXPECT_TRUE(visualization.Render({}));
    EXPECT_TRUE(ComesToMatch(own));
    EXPECT_TRUE(Matches(other));
}

TEST_P(OnContext, DimsTheColourAndKeepsAlpha) {
    const Picture input = Noise(75, 41);
    for (const uint16_t percentage : {100, 50, 7}) {
        Picture output = Noise(75, 41);
        DimShader dim(output.texture.Get(), percentage, Context());
        // Rendered twice, because the result comes from the input alone and must not get darker
        // the second time.
        ASSERT_TRUE(dim.Init() && dim.Render(input.texture.Get()) && dim.Render(input.texture.Get()));
        // The percentage is the brightness that remains: at 7 a channel of 200 becomes 14, and at
        // 100 the picture is unchanged. Alpha comes from the input, not from the old output.
        std::ranges::transform(input.model, output.model.begin(),
                               [&](uint32_t pixel) { return Mix(0, pixel, 1 - percentage / 100.0); });
        // Full brightness needs no rounding, so it must be exact.
        EXPECT_TRUE(ComesToMatch(output, percentage == 100 ? 0 : 1)) << percentage;
    }
}

TEST_F(Effects, LeaveTheCallersStateAndKeepNoTexture) {
    const Picture picture = Noise(16, 16, kBlendable);
    const Picture source = Noise(16, 16);
    ComPtr<ID3D11RenderTargetView> callersTarget;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateRenderTargetView(Noise(4, 4).texture.Get(), nullptr, &callersTarget));
    immediate_->OMSetRenderTargets(1, callersTarget.GetAddressOf(), nullptr);
    // Neither lines nor triangles, so an effect that left its own topology behind would show.
    immediate_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    {
        // The effects live in an inner scope, so they are gone before the reference counts are
        // taken.
        SolidFill fill(picture.texture.Get());
        AlphaBlend blend(picture.texture.Get());
        Visualization visualization(picture.texture.Get());
        DimShader dim(picture.texture.Get(), 50);
        ASSERT_TRUE(fill.Init() && blend.Init() && visualization.Init() && dim.Init());
        const VertexWithColor line[] = {{0, 0}, {9, 9}};
        EXPECT_TRUE(fill.SetColorSpace(1) && visualization.Render(line) && dim.Render(source.texture.Get()));
        for (ID3D11DeviceContext* context : {immediate_.Get(), deferred_.Get()}) {
            EXPECT_TRUE(blend.Render(context, source.texture.Get(), {}, {0, 0, 8, 8}));
            EXPECT_TRUE(fill.Render(context, {0, 0, 8, 8}, {}));
        }
        // Also lets go of the command list, which would otherwise hold references to the textures.
        ExecuteRecorded();
    }

    ComPtr<ID3D11RenderTargetView> target;
    D3D11_PRIMITIVE_TOPOLOGY topology;
    immediate_->OMGetRenderTargets(1, &target, nullptr);
    immediate_->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(target.Get(), callersTarget.Get());
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);

    ComPtr<ID3D11UnorderedAccessView> blendView;
    ComPtr<ID3D11ShaderResourceView> sourceView;
    // Nothing was bound on the deferred context to begin with, so nothing may be left there.
    deferred_->OMGetRenderTargets(1, target.ReleaseAndGetAddressOf(), nullptr);
    deferred_->CSGetUnorderedAccessViews(0, 1, &blendView);
    deferred_->CSGetShaderResources(0, 1, &sourceView);
    EXPECT_FALSE(target || blendView || sourceView);
    // The one reference is the picture's own; a view or binding left behind would raise the count.
    EXPECT_EQ(ReferenceCount(picture.texture.Get()), 1);
    EXPECT_EQ(ReferenceCount(source.texture.Get()), 1);
}

TEST_F(Effects, AFillNeitherFeelsNorDisturbsALoneBindingOfTheCaller) {
    Picture picture = Noise(16, 16);
    SolidFill fill(picture.texture.Get());
    ASSERT_TRUE(fill.Init());
    uint8_t row = 0;
    // Each call fills a new row with its number as red, so one comparison at the end checks all
    // the fills.
    const auto fillNextRow = [&] {
        const RECT rect = {0, row, 16, row + 1};
        EXPECT_TRUE(fill.Render(immediate_.Get(), rect, {row, 2, 3}));
        picture.Fill(rect, Opaque({row++, 2, 3}));
    };
    fillNextRow();
    // The fill has to take off what it bound itself, or the next one would find the pipeline in
    // use.
    EXPECT_TRUE(IsPipelineIdle(immediate_.Get()));

    // A zeroed description has an empty write mask, so a fill drawn under this state would change
    // nothing.
    const D3D11_BLEND_DESC writesNothing = {};
    ComPtr<ID3D11BlendState> blend;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateBlendState(&writesNothing, &blend));
    immediate_->OMSetBlendState(blend.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
    fillNextRow();
    // Cleared between the cases, so that each binding is the only one on the pipeline.
    immediate_->ClearState();

    // Culls the faces that the default state draws, so a fill that kept it would lose its
    // triangles.
    const D3D11_RASTERIZER_DESC cullsFronts = {D3D11_FILL_SOLID, D3D11_CULL_FRONT};
    ComPtr<ID3D11RasterizerState> rasterizer;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateRasterizerState(&cullsFronts, &rasterizer));
    immediate_->RSSetState(rasterizer.Get());
    fillNextRow();
    immediate_->ClearState();

    const D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER};
    ComPtr<ID3D11Buffer> constants;
    ComPtr<ID3D11Buffer> bound;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateBuffer(&desc, nullptr, &constants));
    // Takes the slot that the fill needs for its colour. The fill must use its own buffer and put
    // this one back, or the row or the check below is wrong.
    immediate_->PSSetConstantBuffers(kFillColorSlot, 1, constants.GetAddressOf());
    fillNextRow();
    immediate_->PSGetConstantBuffers(kFillColorSlot, 1, &bound);
    EXPECT_EQ(bound.Get(), constants.Get());
    EXPECT_TRUE(Matches(picture));
}

// Binding the fill's target for output takes it off every input, and off a compute shader's output, and binding one
// target takes the others off. Wine leaves a compute shader's output where it is, so the idle check is asked too.
TEST_F(Effects, AFillLeavesTheCallersViewsWhereverTheyAre) {
    Picture picture = Noise(16, 16, kBlendable);
    const Picture other = Noise(16, 16, kBlendable);
    SolidFill fill(picture.texture.Get());
    ASSERT_TRUE(fill.Init());
    ComPtr<ID3D11ShaderResourceView> ownInput;
    ComPtr<ID3D11UnorderedAccessView> ownOutput;
    ComPtr<ID3D11RenderTargetView> otherTarget;
    ASSERT_HRESULT_SUCCEEDED(device_->CreateShaderResourceView(picture.texture.Get(), nullptr, &ownInput));
    ASSERT_HRESULT_SUCCEEDED(device_->CreateUnorderedAccessView(picture.texture.Get(), nullptr, &ownOutput));
    ASSERT_HRESULT_SUCCEEDED(device_->CreateRenderTargetView(other.texture.Get(), nullptr, &otherTarget));
    // Slot 0 is empty, so a check of the first slot alone would take the pipeline for free.
    ID3D11RenderTargetView* const inSlotOne[] = {nullptr, otherTarget.Get()};
    using Getter = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT, ID3D11ShaderResourceView**);
    const auto inputAt = [&](Getter get, UINT slot) {
        // Captures by value, because the function is kept in the table and called after inputAt
        // has returned.
        return [this, get, slot]() -> IUnknown* {
            ID3D11ShaderResourceView* view = nullptr;
            (immediate_.Get()->*get)(slot, 1, &view);
            return view;
        };
    };

    // The views are plain pointers, owned by the ComPtrs above, which outlive the table.
    const struct {
        const char* name;
        IUnknown* view;
        std::function<void()> bind;
        std::function<IUnknown*()> bound;  // a new reference
    } kBindings[] = {
        {"its target in a pixel shader's input", ownInput.Get(),
         [&] { immediate_->PSSetShaderResources(0, 1, ownInput.GetAddressOf()); },
         inputAt(&ID3D11DeviceContext::PSGetShaderResources, 0)},
        {"its target in a compute shader's input", ownInput.Get(),
         [&] { immediate_->CSSetShaderResources(5, 1, ownInput.GetAddressOf()); },
         inputAt(&ID3D11DeviceContext::CSGetShaderResources, 5)},
        {"its target in a compute shader's output", ownOutput.Get(),
         [&] { immediate_->CSSetUnorderedAccessViews(1, 1, ownOutput.GetAddressOf(), nullptr); },
         [&] {
             ID3D11UnorderedAccessView* view = nullptr;
             immediate_->CSGetUnorderedAccessViews(1, 1, &view);
             return view;
         }},
        {"another target in slot 1", otherTarget.Get(), [&] { immediate_->OMSetRenderTargets(2, inSlotOne, nullptr); },
         [&] {
             ID3D11RenderTargetView* views[2] = {};
             immediate_->OMGetRenderTargets(2, views, nullptr);
             // The getter adds a reference to each view it returns; the one in slot 0 is given up
             // here, and the one in slot 1 goes to the caller.
             if (views[0])
                 views[0]->Release();
             return views[1];
         }},
    };
    uint8_t row = 0;
    for (const auto& binding : kBindings) {
        SCOPED_TRACE(binding.name);
        immediate_->ClearState();
        binding.bind();
        // Shows that the binding is noticed at all; a fill that took the pipeline for idle would
        // have no reason to put it back.
        EXPECT_FALSE(IsPipelineIdle(immediate_.Get()));
        const RECT rect = {0, row, 16, row + 1};
        EXPECT_TRUE(fill.Render(immediate_.Get(), rect, {row, 2, 3}));
        picture.Fill(rect, Opaque({row++, 2, 3}));
        ComPtr<IUnknown> bound;
        // Attach takes over the reference that the getter added, without adding another.
        bound.Attach(binding.bound());
        EXPECT_EQ(bound.Get(), binding.view);
        immediate_->ClearState();
    }
    EXPECT_TRUE(Matches(picture));
}

TEST_F(Effects, ReleaseLetsGoOfTheDestinationAndLeavesTheEffectUnusable) {
    Picture picture = Noise(16, 16, kBlendable);
    const Picture source = Noise(16, 16);
    // Taken before the effects exist, to compare with the count after their release.
    const ULONG deviceReferences = ReferenceCount(device_.Get());
    SolidFill fill(picture.texture.Get());
    AlphaBlend blend(picture.texture.Get());
    Visualization visualization(picture.texture.Get());
    DimShader dim(picture.texture.Get(), 50);
    D3D11Shader* const all[] = {&fill, &blend, &visualization, &dim};
    for (D3D11Shader* effect : all)
        ASSERT_TRUE(effect->Init());
    EXPECT_TRUE(fill.Render(immediate_.Get(), {0, 0, 16, 16}, {1, 2, 3}));
    picture.Fill({0, 0, 16, 16}, Opaque({1, 2, 3}));
    // This is the effect's own method and not COM's: the objects stay alive on the stack and are
    // called again below.
    for (D3D11Shader* effect : all)
        effect->Release();
    EXPECT_EQ(ReferenceCount(picture.texture.Get()), 1);
    EXPECT_EQ(ReferenceCount(device_.Get()), deviceReferences) << "an object of an effect or of its renderer is left";

    const VertexWithColor line[] = {{0, 0}, {9, 9}};
    EXPECT_FALSE(fill.Render(immediate_.Get(), {0, 0, 8, 8}, {}));
    EXPECT_FALSE(blend.Render(immediate_.Get(), source.texture.Get(), {}, {0, 0, 8, 8}));
    EXPECT_FALSE(visualization.Render(line));
    EXPECT_FALSE(dim.Render(source.texture.Get()));
    EXPECT_FALSE(fill.SetColorSpace(1));
    // The refused calls must not have drawn, so the picture still shows the one fill.
    EXPECT_TRUE(Matches(picture));
}

TEST_F(Effects, ARendererGrowsOneVertexBuffer) {
    const std::shared_ptr<D3DShaderRendererBase> rectangles = CreateShaderRenderer();
    ASSERT_TRUE(rectangles->Init(device_.Get(), kSolidFillVs) && rectangles->SetViewportSize(16, 16));
    EXPECT_EQ(rectangles->GetDevice(), device_.Get());
    // Init creates no vertex buffer, so even a request for one byte finds none.
    EXPECT_EQ(rectangles->GetVertexBuffer(1), nullptr);
    rectangles->Bind(immediate_.Get());
    ASSERT_TRUE(rectangles->Draw(immediate_.Get(), {0, 0, 4, 4}));
    // Six vertices of 12 bytes, in a buffer of the next power of two.
    ID3D11Buffer* const grown = rectangles->GetVertexBuffer(128);
    EXPECT_NE(grown, nullptr);
    // The argument is the size needed: 72 and 128 bytes fit the buffer, 129 do not.
    EXPECT_EQ(rectangles->GetVertexBuffer(72), grown);
    EXPECT_EQ(rectangles->GetVertexBuffer(129), nullptr);
    ASSERT_TRUE(rectangles->Draw(immediate_.Get(), {4, 4, 8, 8}));
    EXPECT_EQ(rectangles->GetVertexBuffer(72), grown) << "the buffer serves again";
    immediate_->ClearState();
}

// The platform is the first base, so it is built before the members that hold the devices and
// destroyed after them.
class FailingEffects : protected test::WithPlatform, public Effects {};

TEST_F(FailingEffects, ADrawWithoutItsVerticesIsSkipped) {
    test::LogCapture log;
    Picture picture = Noise(16, 16);
    Visualization visualization(picture.texture.Get());
    const auto columnAt = [](float x, size_t times) {
        std::vector<VertexWithColor> lines;
        while (times--)
            lines.insert(lines.end(), {{x, -9, 0, 1, 1, 1, 1}, {x, 99, 0, 1, 1, 1, 1}});
        return lines;
    };
    // This draw creates a buffer for two vertices, which the later draws depend on.
    ASSERT_TRUE(visualization.Init() && visualization.Render(columnAt(3, 1)));

    // Leaves the first draw and its buffer out of the counts below.
    platform_.ResetCounters();
    platform_.FailCall("CreateBuffer", E_OUTOFMEMORY, standins::kOnce);
    // 200 vertices do not fit the buffer made for two, so a new one is requested, and that request
    // fails.
    EXPECT_FALSE(visualization.Render(columnAt(5, 100)));
    EXPECT_TRUE(log.Has("ShaderLib::D3DShaderRendererBase::CreateVertexBuffer: CreateBuffer failed (8007000e)"));
    platform_.FailCall("Map", E_FAIL, standins::kOnce);
    // Two vertices fit the old buffer again, so this gets as far as Map and fails there.
    EXPECT_FALSE(visualization.Render(columnAt(7, 1)));
    EXPECT_TRUE(log.Has("UpdateVertexBuffer: ID3D11DeviceContext::Map failed (80004005)"));
    EXPECT_EQ(platform_.CallCount("Draw"), 0u);

    EXPECT_TRUE(visualization.Render(columnAt(9, 1)));
    // The one call counted is the one that failed; this draw needed no new buffer, so the first
    // had survived the failure.
    EXPECT_EQ(platform_.CallCount("CreateBuffer"), 1u) << "the first buffer serves again";
    // Columns 5 and 7 belong to the failed draws and must be missing.
    for (const int x : {3, 9})
        picture.Fill({x, 0, x + 1, 16}, 0xFFFFFFFF);
    EXPECT_TRUE(Matches(picture));
}

TEST_F(Effects, SayWhyTheyAreUnusable) {
    test::LogCapture log;
    const Picture picture = Noise(4, 4);
    // Takes an rvalue of the base class, so a temporary of any effect can be passed in directly.
    const auto refuses = [&](D3D11Shader&& effect, const char* message) {
        EXPECT_FALSE(effect.Init());
        EXPECT_TRUE(log.Has(message));
    };
    refuses(SolidFill(nullptr), "ShaderLib::SolidFill::Init: destination texture is not available");
    refuses(AlphaBlend(nullptr), "ShaderLib::AlphaBlend::Init: destination texture is not available");
    refuses(Visualization(nullptr), "ShaderLib::D3D11Shader::Init: invalid resources");
    // A percentage of 0 is refused by Init, although the texture is valid.
    refuses(DimShader(picture.texture.Get(), 0), "ShaderLib::DimShader::Init: No dim percentage specified.");

    // Rendering without Init is refused even with a valid destination.
    EXPECT_FALSE(SolidFill(picture.texture.Get()).Render(immediate_.Get(), {0, 0, 1, 1}, {}));
    EXPECT_FALSE(Visualization(nullptr).Render({}));
    EXPECT_TRUE(log.Has("ShaderLib::Visualization::Render: Invalid parameter"));
}

}  // namespace
