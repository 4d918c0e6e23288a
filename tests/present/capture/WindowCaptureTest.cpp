#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <utility>

#include "core/log/Format.h"
#include "core/util/Handles.h"
#include "present/capture/WindowCapture.h"
#include "standins/capture/CaptureService.h"
#include "tests/present/capture/SignedClient.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/Images.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"

namespace {

using namespace tev::gfx;
using namespace test;

class Capture : public testing::Test {
protected:
    ~Capture() override {
        EXPECT_EQ(service_.liveObjects, 0);
        EXPECT_EQ(service_.unclosedObjects, 0);
    }

    virtual bool CallCapture(const _QWPoint& origin, CaptureSize& size, uint8_t* destination) = 0;

    // The capture gives exactly this picture, and not a byte more.
    testing::AssertionResult Captures(const _QWPoint& origin, CaptureSize size, const Image& expected) {
        const size_t pixelSize = size.format == ColorspaceRgb32 ? 4 : 3;
        const GuardedBuffer buffer(expected.pixels.size() * pixelSize);
        if (!CallCapture(origin, size, buffer.data()))
            return testing::AssertionFailure() << "refused: " << log_.Text();
        if (size.width != expected.width || size.height != expected.height)
            return testing::AssertionFailure() << "the size is " << size.width << " x " << size.height;
        Image actual(size.width, size.height);
        for (size_t index = 0; index < actual.pixels.size(); ++index) {
            const uint8_t* bytes = buffer.data() + index * pixelSize;
            actual.pixels[index] = PixelOf(bytes[2], bytes[1], bytes[0]);
            if (pixelSize == 4 && bytes[3] != 0xFF)
                return testing::AssertionFailure() << "pixel " << index << " has lost its alpha";
        }
        return SameImage(actual, expected);
    }

    // The capture fails with this message and leaves the size alone. Its destination has no room at all.
    testing::AssertionResult Refuses(std::string_view message, const _QWPoint& origin = {},
                                     const CaptureSize& request = {8, 8, ColorspaceRgb32}) {
        log_.Clear();
        CaptureSize size = request;
        if (CallCapture(origin, size, GuardedBuffer(0).data()))
            return testing::AssertionFailure() << "it succeeded";
        if (size.width != request.width || size.height != request.height)
            return testing::AssertionFailure() << "it changed the size";
        return log_.Has(message);
    }

    SignedClient client_;
    standins::CaptureService service_;
    LogCapture log_;
};

// A window with a frame and a caption, captured by linked code on Wine's own device.
class FramedWindow : public Capture {
public:
    static constexpr int kSide = 5;
    static constexpr int kCaption = 23;

    // With a standard frame, Wine would wait seconds for a window manager that is not there.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_NCCALCSIZE)
            return DefWindowProcW(window, message, wParam, lParam);
        RECT& rect = *reinterpret_cast<RECT*>(lParam);
        rect = {rect.left + kSide, rect.top + kCaption, rect.right - kSide, rect.bottom - kSide};
        return 0;
    }

protected:
    FramedWindow() {
        EXPECT_HRESULT_SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                   D3D11_SDK_VERSION, &device_, nullptr, &context_));
        const WNDCLASSW windowClass = {.lpfnWndProc = WindowProc, .lpszClassName = L"Framed"};
        RegisterClassW(&windowClass);
        top_.reset(CreateWindowW(L"Framed", L"", WS_POPUP, 60, 70, picture_.width + 2 * kSide,
                                 picture_.height + kCaption + kSide, nullptr, nullptr, nullptr, nullptr));
        ShowWindow(top_.get(), SW_SHOWNA);
        start_ = CreateWindowW(L"STATIC", L"", WS_CHILD, 9, 9, 20, 20, top_.get(), nullptr, nullptr, nullptr);
        UpdateWindow(top_.get());

        const BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), picture_.width, -picture_.height, 1, 32, BI_RGB}};
        const HDC dc = GetDC(top_.get());
        SetDIBitsToDevice(dc, 0, 0, picture_.width, picture_.height, 0, 0, 0, picture_.height, picture_.pixels.data(),
                          &info, DIB_RGB_COLORS);
        ReleaseDC(top_.get(), dc);
    }

    bool CallCapture(const _QWPoint& origin, CaptureSize& size, uint8_t* destination) override {
        return WGCCaptureWindow(device_.Get(), context_.Get(), start_, origin, size, destination);
    }

    const Image picture_ = Noise(201, 150, 1);
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    UniqueHandleOf<HWND, DestroyWindow> top_;
    HWND start_ = nullptr;
};

TEST_F(FramedWindow, GivesTheClientAreaOfTheTopLevelWindowOnNewAndOldSystems) {
    for (const bool isNew : {true, false}) {
        service_.hasFrameBounds = service_.hasBorderProperty = isNew;
        EXPECT_TRUE(Captures({}, {INT_MAX, INT_MAX, ColorspaceRgb32}, picture_));
        EXPECT_TRUE(Captures({31, 17}, {500, 40, ColorspaceRgb24}, picture_.Crop({31, 17, 201, 57})));
        EXPECT_EQ(service_.capturedWindow, top_.get());
        EXPECT_EQ(service_.borderShown, !isNew);
        EXPECT_EQ(log_.Count("Falling back to GetWindowRect()."), isNew ? 0 : 2);
    }
}

// The frame begins above and to the left of the client area, so these lie near its end in the frame but not in the
// client area.
TEST_F(FramedWindow, CopiesUpToTheLastRowAndColumn) {
    struct Request {
        _QWPoint origin;
        CaptureSize size;
        RECT expected;
    };
    const Request requests[] = {{{0, 130}, {201, 20, ColorspaceRgb32}, {0, 130, 201, 150}},
                                {{200, 149}, {1, 1, ColorspaceRgb24}, {200, 149, 201, 150}},
                                {{197, 126}, {INT_MAX, INT_MAX, ColorspaceRgb32}, {197, 126, 201, 150}}};
    for (const bool isNew : {true, false}) {
        service_.hasFrameBounds = isNew;
        for (const auto& [origin, size, expected] : requests)
            EXPECT_TRUE(Captures(origin, size, picture_.Crop(expected))) << origin.x << ", " << origin.y;
    }
}

TEST_F(FramedWindow, RefusesWhatCannotBeCopied) {
    for (const _QWPoint origin : {_QWPoint{-1, 0}, {0, -1}, {201, 0}, {0, 150}, {INT_MAX, INT_MAX}, {INT_MIN, 0}})
        EXPECT_TRUE(Refuses("Computed client offset is outside client area", origin)) << origin.x << ", " << origin.y;
    EXPECT_TRUE(Refuses("zero or less, width=0, height=8.", {}, {0, 8, ColorspaceRgb32}));
    EXPECT_TRUE(Refuses("zero or less, width=8, height=-8.", {}, {8, -8, ColorspaceRgb24}));
    EXPECT_TRUE(Refuses("WGCCaptureWindow :: Unsupported color space 9.", {}, {8, 8, Colorspace16bpp565}));
    CaptureSize size = {8, 8, ColorspaceRgb32};
    EXPECT_FALSE(CallCapture({}, size, nullptr));
    EXPECT_EQ(service_.polls, 0);

    service_.missingRows = 20;
    EXPECT_TRUE(Refuses("outside the captured frame", {}, {8, 150, ColorspaceRgb32}));
    EXPECT_TRUE(Captures({}, {8, 100, ColorspaceRgb32}, picture_.Crop({0, 0, 8, 100})));
}

TEST_F(FramedWindow, RefusesForeignHiddenAndMissingWindows) {
    client_.SetInstallFolder(L"C:\\elsewhere\\");
    EXPECT_TRUE(Refuses("is not owned by a Ambrel process."));
    EXPECT_TRUE(log_.Has(Format("appropriate window, hwnd=0x%x, hr=0x80004005.", HandleToULong(top_.get()))));
    ShowWindow(top_.get(), SW_HIDE);
    EXPECT_TRUE(Refuses("Could not find an appropriate window, hwnd=0x0, hr=0x80004005."));
    start_ = nullptr;
    EXPECT_TRUE(Refuses("Invalid device, context or window handle."));
    EXPECT_EQ(service_.capturedWindow, nullptr);
}

TEST_F(FramedWindow, SurvivesTheFailureAndTheFaultOfEveryRuntimeCall) {
    constexpr char kThrown[] = "winrt exception thrown, msg=";
    const std::pair<const char*, const char*> calls[] = {
        {"CreateDirect3D11DeviceFromDXGIDevice", "CreateDirect3D11DeviceFromDXGIDevice failed, hr=0x80070005."},
        {"RoGetActivationFactory", ":: Exception thrown, msg="},
        {"CreateForWindow", "hr=0x80070005."},
        {"GetSize", kThrown},
        {"CreateFreeThreaded", kThrown},
        {"CreateCaptureSession", kThrown},
        {"PutIsBorderRequired", kThrown},
        {"StartCapture", kThrown},
        {"TryGetNextFrame", kThrown},
        {"GetSurface", kThrown},
        {"GetInterface", kThrown},
        {"GetContentSize", kThrown}};
    service_.emptyPolls = 0;
    for (const auto& [call, message] : calls) {
        service_.failingCall = call;
        EXPECT_TRUE(Refuses(message)) << call;
        service_.faultingCall = std::exchange(service_.failingCall, "");
        EXPECT_TRUE(Refuses("c++ exception thrown, msg=SEH exception occurred.")) << call;
        service_.faultingCall = "";
    }
    service_.faultingCall = "Close";
    EXPECT_TRUE(Captures({}, {201, 150, ColorspaceRgb32}, picture_));
}

// The loaded DLL captures what its Direct3D 11 renderer has presented.
class SessionWindow : protected WithPlatform, public Capture {
protected:
    static constexpr POINT kClientOffset = {FramedWindow::kSide, FramedWindow::kCaption};

    // Gives the host's main window the frame of a FramedWindow, which then shows the top left of the picture.
    static void Frame(sample::Host& host) {
        static WNDPROC hostProc;
        const auto framedProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return message == WM_NCCALCSIZE ? FramedWindow::WindowProc(window, message, wParam, lParam)
                                            : CallWindowProcW(hostProc, window, message, wParam, lParam);
        };
        const HWND window = host.MainWindow();
        host.windows.Run([&] {
            hostProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+framedProc)));
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    }

    void Present(uint32_t width, uint32_t height, bool framed = false) {
        session_.emplace(SessionOptions{.renderer = RendererType::D3D11,
                                        .width = width,
                                        .height = height,
                                        .prepareHost = framed ? Frame : std::function<void(sample::Host&)>()});
        picture_ = Noise(width, height, 2);
        ASSERT_TRUE(DrawImage(session_->Primary(), picture_, 0, 0));
        ASSERT_EQ(session_->EndFrame(), RenderResult::Done);
        if (framed)
            picture_ = picture_.Crop({0, 0, LONG(width) - 2 * FramedWindow::kSide,
                                      LONG(height) - FramedWindow::kCaption - FramedWindow::kSide});
        ASSERT_TRUE(ScreenShows(picture_, framed ? kClientOffset : POINT{}));
    }

    bool CallCapture(const _QWPoint& origin, CaptureSize& size, uint8_t* destination) override {
        return session_->Renderer().CaptureWindow(&origin, &size, destination);
    }

    std::optional<Session> session_;
    Image picture_;
};

TEST_F(SessionWindow, GivesBothFormatsFromAnyOriginAndInBands) {
    // At this width a band has 998 rows.
    ASSERT_NO_FATAL_FAILURE(Present(2101, 1100));
    for (const _Colorspace format : {ColorspaceRgb32, ColorspaceRgb24}) {
        platform_.ResetCounters();
        EXPECT_TRUE(Captures({0, 3}, {9999, 9999, format}, picture_.Crop({0, 3, 2101, 1100})));
        EXPECT_EQ(platform_.CallCount("Map"), 2);
        EXPECT_TRUE(Captures({1999, 701}, {33, 21, format}, picture_.Crop(RectAt(1999, 701, 33, 21))));
    }
}

TEST_F(SessionWindow, GivesUpWithoutAFrameAndSurvivesFaults) {
    ASSERT_NO_FATAL_FAILURE(Present(64, 48));
    service_.emptyPolls = INT_MAX;
    EXPECT_TRUE(Refuses("No frame arrived."));
    EXPECT_EQ(service_.polls, 100);
    service_.emptyPolls = 0;

    // A real access violation, while the band is mapped: the destination has no room.
    EXPECT_TRUE(Refuses("WGCCaptureWindow :: c++ exception thrown, msg=SEH exception occurred."));
    platform_.FailCall("Map", E_OUTOFMEMORY, standins::kOnce);
    EXPECT_TRUE(Refuses("WGCCaptureWindow :: winrt exception thrown, msg="));

    EXPECT_TRUE(Captures({}, {64, 48, ColorspaceRgb32}, picture_));
    EXPECT_EQ(session_->EndFrame(), RenderResult::Done);
}

// A host's main window has a frame, and the frame begins above and to the left of the client area.
TEST_F(SessionWindow, GivesTheLastRowsAndColumnsOfAFramedWindow) {
    ASSERT_NO_FATAL_FAILURE(Present(211, 178, true));
    ASSERT_EQ(picture_.width, 201);
    EXPECT_TRUE(Captures({0, 130}, {201, 20, ColorspaceRgb32}, picture_.Crop({0, 130, 201, 150})));
    EXPECT_TRUE(Captures({200, 149}, {9, 9, ColorspaceRgb24}, picture_.Crop({200, 149, 201, 150})));
    EXPECT_TRUE(Refuses("Computed client offset is outside client area, offX=204, offY=23.", {201, 0}));
}

// A host's user-interface thread is usually in a single-threaded apartment, and stays in it.
TEST_F(SessionWindow, CapturesOnAThreadOfASingleThreadedApartment) {
    ASSERT_NO_FATAL_FAILURE(Present(64, 48));
    std::thread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_TRUE(Captures({}, {64, 48, ColorspaceRgb32}, picture_));
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    }).join();
}

// What a copy of SignedHost.cpp has written, and whether it passed.
struct HostRun {
    DWORD exitCode = 1;
    std::string output;
};

HostRun RunHost(const char* file) {
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    EXPECT_TRUE(CreatePipe(&reading, &writing, &inherited, 0));
    const UniqueHandle ownReading(reading);
    UniqueHandle ownWriting(writing);
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);

    std::wstring path = (SignedClient::SignedFolder() / file).make_preferred();
    STARTUPINFOW startup = {
        .cb = sizeof(startup), .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = writing, .hStdError = writing};
    PROCESS_INFORMATION started = {};
    HostRun run;
    if (!CreateProcessW(path.c_str(), path.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        run.output = "cannot start it";
        return run;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    ownWriting.reset();  // so that the pipe ends with the copy
    char chunk[4096];
    for (DWORD size = 0; ReadFile(reading, chunk, sizeof(chunk), &size, nullptr) && size > 0;)
        run.output.append(chunk, size);
    WaitForSingleObject(process.get(), INFINITE);
    GetExitCodeProcess(process.get(), &run.exitCode);
    return run;
}

// The loaded DLL in a host program that is signed in each way: only the maker's own signer is taken.
TEST(SignedHost, IsCapturedOnlyWhenTheMakerHasSignedIt) {
    SignedClient client;
    client.SetInstallFolder(SignedClient::SignedFolder().wstring() + L"\\");
    for (const char* file : {"client.exe", "with-organisation.exe"}) {
        const HostRun run = RunHost(file);
        EXPECT_EQ(run.exitCode, 0) << file << ":\n" << run.output;
        EXPECT_NE(run.output.find("[       OK ] SignedHost.CapturesItsOwnWindow"), std::string::npos) << file;
    }
    // Signers that show the maker's name in a look-alike, beside another common name, or in another field.
    for (const char* file : {"full-width.exe", "stroke.exe", "acute.exe", "first-of-two.exe", "second-of-two.exe",
                             "organisation.exe", "unit.exe", "locality.exe"}) {
        const HostRun run = RunHost(file);
        EXPECT_NE(run.exitCode, 0) << file;
        EXPECT_NE(run.output.find("is not owned by a Ambrel process."), std::string::npos) << file << ":\n"
                                                                                           << run.output;
    }
}

}  // namespace
