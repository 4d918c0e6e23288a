#include "standins/capture/TrustService.h"

#include <windows.h>

#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <cstdlib>

namespace standins {
namespace {

decltype(&CertGetCertificateContextProperty) g_getProperty;
decltype(&WinVerifyTrust) g_verifyTrust;

BOOL WINAPI GetProperty(PCCERT_CONTEXT certificate, DWORD property, void* value, DWORD* size) {
    if (property != CERT_SHA256_HASH_PROP_ID)
        return g_getProperty(certificate, property, value, size);
    return CryptHashCertificate(0, CALG_SHA_256, 0, certificate->pbCertEncoded, certificate->cbCertEncoded,
                                static_cast<BYTE*>(value), size);
}

// Closing writes through the pointers that the state has kept: into a dead stack frame, if the records were local.
void RequireSameRecords(const WINTRUST_DATA& closing) {
    if (WTHelperProvDataFromStateData(closing.hWVTStateData)->pWintrustData == &closing && closing.pFile)
        return;
    std::fputs("[ MISUSE   ] WinVerifyTrust: a state is closed without the records that it was made from\n", stderr);
    std::abort();
}

LONG WINAPI VerifyTrust(HWND window, GUID* action, void* request) {
    const auto* data = static_cast<WINTRUST_DATA*>(request);
    if (data->dwStateAction == WTD_STATEACTION_CLOSE)
        RequireSameRecords(*data);
    const LONG result = g_verifyTrust(window, action, request);
    if (result != ERROR_SUCCESS || data->dwStateAction != WTD_STATEACTION_VERIFY)
        return result;
    const CRYPT_PROVIDER_SGNR* signer =
        WTHelperGetProvSignerFromChain(WTHelperProvDataFromStateData(data->hWVTStateData), 0, FALSE, 0);
    return signer->pChainContext->TrustStatus.dwErrorStatus & CERT_TRUST_IS_UNTRUSTED_ROOT ? CERT_E_UNTRUSTEDROOT
                                                                                           : ERROR_SUCCESS;
}

}  // namespace

TrustService::TrustService()
    : hashes_(L"crypt32.dll", "CertGetCertificateContextProperty", &GetProperty, &g_getProperty),
      roots_(L"wintrust.dll", "WinVerifyTrust", &VerifyTrust, &g_verifyTrust) {}

}  // namespace standins
