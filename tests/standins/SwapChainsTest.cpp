/*
 * Tests how DXGI, DirectComposition and Direct3D 9 swap chains show pictures, and how one texture
 * is shared between Direct3D 9 and 11. The SwapChains fixture supplies windows, a factory and a
 * description; the tests create a chain, fill a buffer, present it, then compare buffers, the
 * platform's record and the screen. Sharing builds on that with a Direct3D 9 device that opens the
 * fixture's Direct3D 11 texture as its own surface. Much turns on order: flushes, releases and
 * commits come between steps because the checks before and after them expect different results.
 */
#include <d2d1.h>
#include <dcomp.h>

#include "tests/standins/Gpu.h"
#include "tests/support/Images.h"

namespace test {
namespace {

using UniqueWindow = tev::gfx::UniqueHandleOf<HWND, DestroyWindow>;

class SwapChains : public Gpu {
protected:
    // Makes only the factory. The chain is left to the tests, so that one can destroy the window
    // first or ask for a composition chain instead.
    SwapChains() { Require(CreateDXGIFactory1(IID_PPV_ARGS(&factory))); }

    // Hands back the result instead of requiring success, because some tests expect a refusal.
    HRESULT Create() {
        return factory->CreateSwapChainForHwnd(device.Get(), child, &desc, nullptr, nullptr, &swapChain);
    }

    // The index is a role, not a fixed texture: after a present the same index names another
    // buffer. The returned reference counts as a holder, so it must be gone before
    // ResizeBuffers().
    ComPtr<ID3D11Texture2D> Buffer(UINT index = 0) const {
        ComPtr<ID3D11Texture2D> buffer;
        Require(swapChain->GetBuffer(index, IID_PPV_ARGS(&buffer)));
        return buffer;
    }

    // Passes exactly one dirty rectangle and no scrolling. The rectangle is taken by value, so its
    // address stays good for the whole call.
    HRESULT Present(RECT dirty) const {
        const DXGI_PRESENT_PARAMETERS parameters = {1, &dirty};
        return swapChain->Present1(0, 0, &parameters);
    }

    static Image Plain(int side, uint32_t pixel) {
        Image image(side, side);
        std::ranges::fill(image.pixels, pixel);
        return image;
    }

    // Must stay declared before child, whose initialiser uses parent.get(). Destroying the parent
    // destroys the child too, so child can be a bare handle.
    UniqueWindow parent{
        CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr)};
    HWND child = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, kSide, kSide, parent.get(), nullptr,
                               nullptr, nullptr);
    // Two buffers and a flip model that keeps their contents: what was drawn in one frame comes
    // back as the back buffer two frames later.
    DXGI_SWAP_CHAIN_DESC1 desc = {kSide,
                                  kSide,
                                  kFormat,
                                  FALSE,
                                  {1, 0},
                                  DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                  2,
                                  DXGI_SCALING_STRETCH,
                                  DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL};
    ComPtr<IDXGIFactory2> factory;
    ComPtr<IDXGISwapChain1> swapChain;
};

TEST_F(SwapChains, APresentShowsOnlyItsDirtyRectanglesAndLeavesAStaleBackBuffer) {
    Require(Create());
    Fill(Buffer(), kRed);
    Require(swapChain->Present(0, 0));
    // The present has turned the two buffers: index 0 is now the one not yet drawn, and index 1 is
    // the red one just shown.
    EXPECT_NE(PixelAt(Buffer()), kRed);
    EXPECT_EQ(PixelAt(Buffer(1)), kRed);

    Fill(Buffer(), kGreen);
    // The whole buffer is green, but only the pixel at (0, 0) is declared dirty, so the picture
    // stays red everywhere else.
    Require(Present({0, 0, 1, 1}));
    Image expected = Plain(kSide, kRed);
    expected.At(0, 0) = kGreen;
    EXPECT_EQ(platform.PresentedPixels(child), expected.pixels);
    // The buffers have turned again, and index 0 is the first frame. It is red even at (0, 0),
    // where the screen is green, so drawing only the next changes would bring back old pixels.
    EXPECT_EQ(PixelAt(Buffer()), kRed);
    EXPECT_EQ(PixelAt(Buffer(), 1, 1), kRed);
    EXPECT_TRUE(ScreenShows(expected, {10, 10}));

    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC painted = GetDC(child);
    EXPECT_EQ(GetPixel(painted, 1, 1), RGB(255, 0, 0)) << "the picture outlasts the window's own painting";
    ReleaseDC(child, painted);

    // Right and bottom are exclusive, so kSide is the largest valid right edge and kSide + 1
    // reaches one column too far.
    EXPECT_EQ(Present({0, 0, kSide + 1, 1}), DXGI_ERROR_INVALID_CALL);
    EXPECT_TRUE(Blamed("outside the buffer"));
}

TEST_F(SwapChains, BuffersCannotBeResizedWhileAnythingHoldsOne) {
    Require(Create());
    // A count of 0 keeps the present number of buffers. The complaint is looked for only when the
    // call has failed.
    const auto refused = [&] {
        return FAILED(swapChain->ResizeBuffers(0, kSide, kSide, kFormat, 0)) && Blamed("still held");
    };
    ComPtr<ID3D11Texture2D> buffer = Buffer(1);
    EXPECT_TRUE(refused());
    buffer.Reset();

    ComPtr<ID3D11RenderTargetView> view;
    Require(device->CreateRenderTargetView(Buffer().Get(), nullptr, &view));
    // The context keeps the bound view, and the view keeps the buffer, so dropping the local
    // pointer is not enough; ClearState() unbinds it.
    context->OMSetRenderTargets(1, view.GetAddressOf(), nullptr);
    view.Reset();
    EXPECT_TRUE(refused());
    context->ClearState();

    ComPtr<ID3D11DeviceContext> deferred;
    Require(device->CreateDeferredContext(0, &deferred));
    // A recorded copy holds its target although it has not been executed. Releasing the deferred
    // context drops the recording, and the same resize then succeeds.
    deferred->CopyResource(Buffer().Get(), Texture().Get());
    EXPECT_TRUE(refused());
    deferred.Reset();
    EXPECT_FALSE(refused());
}

TEST_F(SwapChains, AWindowIsFreeOnlyAfterTheFlushThatFollowsItsSwapChainsRelease) {
    Require(Create());
    // This drops the test's reference, but Direct3D 11 puts off the destruction, so the window
    // counts as taken until Flush() carries it out.
    swapChain.Reset();
    EXPECT_EQ(Create(), E_ACCESSDENIED);
    EXPECT_TRUE(Blamed("still has a swap chain"));
    context->Flush();
    EXPECT_EQ(Create(), S_OK);
}

TEST_F(SwapChains, CompositionShowsNothingBeforeItsCommit) {
    ComPtr<IDCompositionDevice> composition;
    ComPtr<IDCompositionTarget> target;
    ComPtr<IDCompositionVisual> visual;
    ComPtr<IDCompositionScaleTransform> scale;
    Require(factory->CreateSwapChainForComposition(device.Get(), &desc, nullptr, &swapChain));
    Require(DCompositionCreateDevice(As<IDXGIDevice>(device).Get(), IID_PPV_ARGS(&composition)));
    Require(composition->CreateTargetForHwnd(parent.get(), FALSE, &target));
    Require(composition->CreateVisual(&visual));
    Require(composition->CreateScaleTransform(&scale));
    Require(target->SetRoot(visual.Get()));
    Require(visual->SetContent(swapChain.Get()));
    Require(visual->SetTransform(scale.Get()));
    Require(scale->SetScaleX(2.0f));
    Require(scale->SetScaleY(2.0f));
    // The target was made with topmost FALSE, which puts its visuals behind child windows; the
    // child would cover part of the picture.
    DestroyWindow(child);

    Fill(Buffer(), kBlue);
    Require(swapChain->Present(0, 0));
    // The present has filled the chain, but the visual tree that leads to the window takes effect
    // only with Commit(). The scale of 2 then makes the picture 2 * kSide wide and high.
    EXPECT_TRUE(platform.PresentedPixels(parent.get()).empty());
    Require(composition->Commit());
    EXPECT_TRUE(ScreenShows(Plain(2 * kSide, kBlue)));
}

class Sharing : public SwapChains {
protected:
    // The members are initialised before this body runs, so the texture and the Direct3D 9 device
    // already exist. Since handle is not null, CreateTexture() opens the shared texture instead of
    // making a new one; size and format have to agree with it.
    Sharing() {
        HANDLE handle = nullptr;
        Require(As<IDXGIResource>(texture)->GetSharedHandle(&handle));
        Require(d3d9.device->CreateTexture(kSide, kSide, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                           &texture9, &handle));
        Require(texture9->GetSurfaceLevel(0, &surface9));
    }

    // The back buffer's width and height stay zero, which for a windowed chain means the size of
    // the window's client area.
    D3DPRESENT_PARAMETERS ChildParameters() const {
        return {.BackBufferFormat = D3DFMT_A8R8G8B8,
                .SwapEffect = D3DSWAPEFFECT_DISCARD,
                .hDeviceWindow = child,
                .Windowed = TRUE};
    }

    // Which also waits for Direct3D 9.
    uint32_t PixelIn9() const {
        // The shared surface is copied to a lockable target that the CPU can read. Some tests
        // ignore the pixel and call this just for the wait.
        const auto lockable = d3d9.RenderTarget(kSide, kSide, 0);
        Require(d3d9.device->StretchRect(surface9.Get(), nullptr, lockable.Get(), nullptr, D3DTEXF_NONE));
        return RealD3D9::Read(lockable.Get()).At(0, 0);
    }

    RealD3D9 d3d9;
    ComPtr<ID3D11Texture2D> texture = Texture(D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_GDI_COMPATIBLE);
    ComPtr<IDirect3DTexture9> texture9;
    ComPtr<IDirect3DSurface9> surface9;
};

TEST_F(Sharing, EachSideMustFlushBeforeTheOtherLooks) {
    // ColorFill() only queues the work, so reading through Direct3D 11 straight away is too early.
    // After the green fill, PixelIn9() supplies the missing wait.
    Require(d3d9.device->ColorFill(surface9.Get(), nullptr, kRed));
    PixelAt(texture);
    EXPECT_TRUE(Blamed("before Direct3D 9 has finished"));
    Require(d3d9.device->ColorFill(surface9.Get(), nullptr, kGreen));
    PixelIn9();
    EXPECT_EQ(PixelAt(texture), kGreen);

    Fill(texture, kRed);
    PixelIn9();
    EXPECT_TRUE(Blamed("before Direct3D 11 has flushed"));
    Fill(texture, kBlue);
    context->Flush();
    EXPECT_EQ(PixelIn9(), kBlue);
}

TEST_F(Sharing, GdiAndDirect2DDrawOverWhatDirect3D9Drew) {
    Require(d3d9.device->ColorFill(surface9.Get(), nullptr, kRed));
    PixelIn9();
    HDC lent = nullptr;
    Require(As<IDXGISurface1>(texture)->GetDC(FALSE, &lent));
    EXPECT_EQ(GetPixel(lent, 0, 0), RGB(255, 0, 0));
    SetPixel(lent, 0, 0, RGB(0, 0, 255));
    // The DC goes back before Direct3D 9 reads the texture. The comparison then masks out the top
    // byte, as GDI does not maintain alpha.
    Require(As<IDXGISurface1>(texture)->ReleaseDC(nullptr));
    EXPECT_EQ(PixelIn9() & 0xFFFFFF, kBlue & 0xFFFFFF);

    ComPtr<ID2D1Factory> direct2D;
    ComPtr<ID2D1RenderTarget> target;
    Require(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, direct2D.GetAddressOf()));
    const D2D1_RENDER_TARGET_PROPERTIES properties = {.pixelFormat = {kFormat, D2D1_ALPHA_MODE_PREMULTIPLIED}};
    Require(direct2D->CreateDxgiSurfaceRenderTarget(As<IDXGISurface>(texture).Get(), &properties, &target));
    target->BeginDraw();
    target->Clear(D2D1_COLOR_F{0, 1, 0, 1});
    Require(target->EndDraw());
    EXPECT_EQ(PixelIn9(), kGreen);
}

TEST_F(Sharing, ADirect3D9SwapChainShowsInAChildWindow) {
    D3DPRESENT_PARAMETERS parameters = ChildParameters();
    ComPtr<IDirect3DSwapChain9> swapChain9;
    ComPtr<IDirect3DSurface9> backBuffer;
    Require(d3d9.device->CreateAdditionalSwapChain(&parameters, &swapChain9));
    Require(swapChain9->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    Require(d3d9.device->ColorFill(backBuffer.Get(), nullptr, kGreen));
    Require(swapChain9->Present(nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(ScreenShows(Plain(kSide, kGreen), {10, 10}));

    // Nothing is drawn between the two presents. D3DSWAPEFFECT_DISCARD promises nothing about the
    // old contents, so green must not be relied on to reappear.
    Require(swapChain9->Present(nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_NE(platform.PresentedPixels(child).at(0), kGreen) << "a present discards the back buffer";
}

TEST_F(Sharing, NeitherKindOfSwapChainIsMadeOnAWindowThatHasGone) {
    DestroyWindow(child);
    EXPECT_EQ(Create(), DXGI_ERROR_INVALID_CALL);
    D3DPRESENT_PARAMETERS parameters = ChildParameters();
    ComPtr<IDirect3DSwapChain9> swapChain9;
    EXPECT_EQ(d3d9.device->CreateAdditionalSwapChain(&parameters, &swapChain9), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace test
