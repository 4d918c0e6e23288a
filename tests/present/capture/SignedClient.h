#pragma once

#include <filesystem>
#include <string>

#include "standins/capture/TrustService.h"
#include "tests/support/Registry.h"

namespace test {

// Makes the running test program, which sign-programs has signed, an installed client: its authority is trusted, and
// its folder is the install folder.
class SignedClient {
public:
    static constexpr wchar_t kInstallKey[] = L"SOFTWARE\\Ambrel\\Install\\Teb Client";

    SignedClient();

    static std::filesystem::path Program();
    // Where sign-programs has put its files.
    static std::filesystem::path SignedFolder() { return Program().replace_extension(".signed"); }

    void SetInstallFolder(const std::wstring& folder, const wchar_t* key = kInstallKey);

    Registry registry;

private:
    standins::TrustService trust_;
};

}  // namespace test
