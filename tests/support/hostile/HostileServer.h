#pragma once

#include "tests/support/Session.h"
#include "tests/support/hostile/HostileInput.h"

namespace test {

// Makes calls with hostile arguments on a session's renderer. What they return is not looked at: each may be refused.
class HostileServer {
public:
    enum class Reach {
        OnScreenToo,
        OffScreenOnly,  // it keeps to off-screen surfaces of its own, and only reads the primary one
    };

    HostileServer(sample::Session& session, uint32_t seed, Reach reach = Reach::OnScreenToo);
    ~HostileServer();

    // Each makes one call, or a few that belong together.
    void Draw();
    void TrackText();
    void Decode();
    void CopyBitmap();
    void Flush();
    void ReplaceSurface();
    void ChangeMode();
    void ChangeSeamlessWindow();

    // Takes back all that would rightly spoil an honest frame: modes, windows, the clip region and tracked text.
    void Withdraw();

    HostileInput input;

private:
    struct Target {
        uint32_t id;
        tev::gfx::GfxSurface* surface = nullptr;
        sample::Owned<tev::gfx::GfxBitmap> bitmap;
        sample::Owned<tev::gfx::GfxDecoder> decoder;
    };

    Target& Begin(const char* call);
    void Open(Target& target, uint32_t width, uint32_t height);
    void Close(Target& target);

    void ChangeState();
    void FillGradient();
    void Blit();
    void Render(tev::gfx::GfxSurface& surface, tev::gfx::IDecodeBuffer* picture);
    void StartDecoder(Target& target);

    uint8_t Rop3();
    const _QWDrawHint* Hint();
    const RECT* Rects(size_t count);

    sample::Session& session_;
    std::vector<Target> targets_;
    std::vector<HWND> windows_;
};

}  // namespace test
