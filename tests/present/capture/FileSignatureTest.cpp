// The signature check on real processes, whose executables sign-programs has signed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "core/util/Handles.h"
#include "present/capture/FileSignature.h"
#include "present/capture/FileSignatureUtils.h"
#include "tests/present/capture/SignedClient.h"

namespace {

using filesignature::FileSignature;
using test::SignedClient;

bool IsClientWindow(HWND window) {
    return filesignature::FileSignatureUtils::GetInstance().IsWindowOwnedByAmbrelProcess(window);
}

// A running copy of WindowOwner.cpp.
class Owner {
public:
    explicit Owner(const char* file) {
        const std::wstring path = (SignedClient::SignedFolder() / file).make_preferred();
        std::wstring title = L"owner of " + path;
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(path.c_str(), title.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &started))
            throw std::runtime_error(std::string("cannot start ") + file);
        CloseHandle(started.hThread);
        process_.reset(started.hProcess);
        while (!(window = FindWindowW(nullptr, title.c_str()))) {
            if (WaitForSingleObject(process_.get(), 10) != WAIT_TIMEOUT)
                throw std::runtime_error(std::string("no window from ") + file);
        }
    }

    ~Owner() {
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), INFINITE);
    }

    HWND window = nullptr;

private:
    tev::gfx::UniqueHandle process_;
};

class Signature : public testing::Test {
protected:
    Signature() { client_.SetInstallFolder(folder_); }

    const std::wstring folder_ = SignedClient::SignedFolder().wstring() + L"\\";
    SignedClient client_;
};

TEST_F(Signature, AcceptsOnlyOwnersThatAreSignedLikeThisProgram) {
    for (const char* file : {"client.exe", "renewed.exe"})
        EXPECT_TRUE(IsClientWindow(Owner(file).window)) << file;
    for (const char* file :
         {"unsigned.exe", "tampered.exe", "other-chain.exe", "short-chain.exe", "other-name.exe", "sub/client.exe"})
        EXPECT_FALSE(IsClientWindow(Owner(file).window)) << file;

    const HWND gone = Owner("client.exe").window;
    EXPECT_FALSE(IsClientWindow(gone));
    EXPECT_FALSE(IsClientWindow(nullptr));
}

// A file is compared with itself, so that no difference between the chains can hide a missing check.
TEST_F(Signature, ASignatureThatDoesNotQualifyEqualsNothing) {
    const auto qualifies = [&](const wchar_t* file, const std::string& name) {
        return FileSignature(folder_ + file, name) == FileSignature(folder_ + file, name);
    };
    const std::string name = filesignature::kExpectedSignerName;
    for (const wchar_t* file : {L"client.exe", L"other-chain.exe", L"short-chain.exe", L"with-organisation.exe"})
        EXPECT_TRUE(qualifies(file, name)) << file;
    EXPECT_TRUE(qualifies(L"other-name.exe", name + " Impostor"));

    for (const wchar_t* file :
         {L"unsigned.exe", L"tampered.exe", L"untrusted.exe", L"chain-of-one.exe", L"other-name.exe", L"missing.exe"})
        EXPECT_FALSE(qualifies(file, name)) << file;
    // Signers that show the name in a look-alike, beside another common name, or in another field.
    for (const wchar_t* file : {L"full-width.exe", L"stroke.exe", L"acute.exe", L"first-of-two.exe",
                                L"second-of-two.exe", L"organisation.exe", L"unit.exe", L"locality.exe"})
        EXPECT_FALSE(qualifies(file, name)) << file;
    EXPECT_FALSE(qualifies(L"other-name.exe", name + " IMPOSTOR"));
    EXPECT_FALSE(qualifies(L"client.exe", ""));
    EXPECT_FALSE(qualifies(L"nameless.exe", ""));
}

// Wine checks neither revocation nor the strength of a signature, so only the request can be looked at.
TEST_F(Signature, AsksForStrictVerificationAndClosesEveryState) {
    static decltype(&WinVerifyTrust) real;
    static int verified, closed;
    verified = closed = 0;
    const auto watch = [](HWND window, GUID* action, void* request) {
        const auto* data = static_cast<WINTRUST_DATA*>(request);
        closed += data->dwStateAction == WTD_STATEACTION_CLOSE && data->hWVTStateData;
        if (data->dwStateAction == WTD_STATEACTION_VERIFY) {
            ++verified;
            EXPECT_EQ(data->fdwRevocationChecks, WTD_REVOKE_WHOLECHAIN);
            EXPECT_EQ(data->dwProvFlags, 0x3040);
            EXPECT_EQ(data->cbStruct, 88);
            const auto* const* settings = static_cast<CERT_STRONG_SIGN_PARA***>(request)[10];
            EXPECT_STREQ(settings[3]->pszOID, "1.3.6.1.4.1.311.72.1.1");
        }
        return real(window, action, request);
    };
    const standins::ExportHook hook(L"wintrust.dll", "WinVerifyTrust", +watch, &real);
    EXPECT_FALSE(FileSignature(folder_ + L"client.exe") == FileSignature(folder_ + L"tampered.exe"));
    EXPECT_EQ(verified, 2);
    EXPECT_EQ(closed, 2);
}

TEST_F(Signature, ReadsTheInstallFolderWithCare) {
    constexpr wchar_t kOtherView[] = L"SOFTWARE\\WOW6432Node\\Ambrel\\Install\\Teb Client";
    const Owner owner("client.exe");
    const auto setRaw = [&](DWORD type, const std::wstring& text) {
        client_.registry.SetRaw(HKEY_LOCAL_MACHINE, SignedClient::kInstallKey, L"InstallFolder", type, text.c_str(),
                                text.size() * sizeof(wchar_t));
    };

    std::wstring shouted = folder_;
    std::ranges::transform(shouted, shouted.begin(), std::towupper);
    client_.SetInstallFolder(shouted);
    EXPECT_TRUE(IsClientWindow(owner.window));
    client_.SetInstallFolder(folder_.substr(0, folder_.size() - 1));
    EXPECT_FALSE(IsClientWindow(owner.window)) << "no closing separator";

    // The letter behind the value keeps the registry from adding a terminator itself.
    client_.registry.SetRaw(HKEY_LOCAL_MACHINE, SignedClient::kInstallKey, L"InstallFolder", REG_SZ,
                            (folder_ + L"x").c_str(), folder_.size() * sizeof(wchar_t));
    EXPECT_TRUE(IsClientWindow(owner.window)) << "no terminator";
    setRaw(REG_SZ, folder_ + std::wstring(5000, L'x'));
    EXPECT_FALSE(IsClientWindow(owner.window)) << "too long";

    setRaw(REG_EXPAND_SZ, folder_);
    EXPECT_FALSE(IsClientWindow(owner.window)) << "another type";
    client_.SetInstallFolder(folder_, kOtherView);
    EXPECT_TRUE(IsClientWindow(owner.window)) << "the second key";
    client_.SetInstallFolder(L"C:\\");
    EXPECT_FALSE(IsClientWindow(owner.window)) << "the first key holds";

    client_.registry.Clear();
    EXPECT_FALSE(IsClientWindow(owner.window)) << "not installed";
}

}  // namespace
