#pragma once

#include <windows.h>

#include <wincrypt.h>
#include <wintrust.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace filesignature {

// The build setting VISTREL_SIGNER_NAME, in UTF-8: the one common name of the maker's signing certificates.
extern const char kExpectedSignerName[];

// The Authenticode signature of a file, as WinTrust has verified it.
class FileSignature {
public:
    // An empty name matches no signer.
    explicit FileSignature(std::wstring path, std::string expectedSignerName = kExpectedSignerName);
    FileSignature(const FileSignature&) = delete;
    FileSignature& operator=(const FileSignature&) = delete;
    ~FileSignature();

    // Whether both are valid, name the expected signer, and have the same chain above the signer's own certificate,
    // which may have been renewed. So a signature that is not valid does not even equal itself.
    bool operator==(const FileSignature& other) const;

private:
    class Verification;
    using Thumbprint = std::array<uint8_t, 32>;  // SHA-256

    void Initialize();
    bool IsAmbrelSigned(PCCERT_CONTEXT certificate) const;
    static std::optional<Thumbprint> GetCertificateThumbprint(PCCERT_CONTEXT certificate);
    // The signer's own first; none when the signature does not qualify.
    std::vector<Thumbprint> GetCertificateChainThumbprints() const;

    const std::string expectedSignerName_;
    const std::wstring path_;
    std::unique_ptr<Verification> verification_;
    CRYPT_PROVIDER_SGNR* signer_ = nullptr;  // points into the state
};

}  // namespace filesignature
