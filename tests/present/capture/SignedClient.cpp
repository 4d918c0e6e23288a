#include "tests/present/capture/SignedClient.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace test {

SignedClient::SignedClient() {
    const HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    for (const auto& file : std::filesystem::directory_iterator(SignedFolder() / "roots")) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<BYTE> encoded(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, encoded.data(), encoded.size(),
                                                     CERT_STORE_ADD_USE_EXISTING, nullptr));
    }
    CertCloseStore(roots, 0);
    SetInstallFolder(Program().remove_filename());
}

std::filesystem::path SignedClient::Program() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

void SignedClient::SetInstallFolder(const std::wstring& folder, const wchar_t* key) {
    registry.SetRaw(HKEY_LOCAL_MACHINE, key, L"InstallFolder", REG_SZ, folder.c_str(),
                    (folder.size() + 1) * sizeof(wchar_t));
}

}  // namespace test
