#include "present/capture/FileSignature.h"

#include <softpub.h>

#include <utility>

#include "core/log/Trace.h"

namespace filesignature {
namespace {

// What Windows 8 added to WinTrust, and the MinGW headers lack.
constexpr DWORD kDisableMd2Md4 = 0x2000;
constexpr DWORD kVerifySpecificSignature = 0x1;

struct SignatureSettings {
    DWORD size = sizeof(SignatureSettings);
    DWORD index = 0;
    DWORD flags = 0;
    DWORD secondaryCount = 0;
    DWORD verifiedIndex = 0;
    CERT_STRONG_SIGN_PARA* cryptoPolicy = nullptr;
};

struct TrustData : WINTRUST_DATA {
    SignatureSettings* signatureSettings = nullptr;
};
static_assert(sizeof(SignatureSettings) == 32 && sizeof(TrustData) == 88);

}  // namespace

// WinTrust's state points into these records, and writes to them until it is closed.
class FileSignature::Verification {
public:
    explicit Verification(const wchar_t* path) : file_{sizeof(file_), path} {
        policy_.pszOID = strongSignatureOid_;
        data_.cbStruct = sizeof(data_);
        data_.dwUIChoice = WTD_UI_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data_.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN | WTD_CACHE_ONLY_URL_RETRIEVAL | kDisableMd2Md4;
        data_.signatureSettings = &primarySignature_;
    }
    Verification(const Verification&) = delete;
    Verification& operator=(const Verification&) = delete;

    ~Verification() {
        if (GetState())
            Run(WTD_STATEACTION_CLOSE);
    }

    LONG Run(DWORD stateAction) {
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        data_.dwStateAction = stateAction;
        return WinVerifyTrust(nullptr, &action, &data_);
    }

    HANDLE GetState() const { return data_.hWVTStateData; }

private:
    WINTRUST_FILE_INFO file_;
    char strongSignatureOid_[sizeof(szOID_CERT_STRONG_SIGN_OS_1)] = szOID_CERT_STRONG_SIGN_OS_1;
    CERT_STRONG_SIGN_PARA policy_ = {sizeof(policy_), CERT_STRONG_SIGN_OID_INFO_CHOICE};
    SignatureSettings primarySignature_ = {.flags = kVerifySpecificSignature, .cryptoPolicy = &policy_};
    TrustData data_ = {};
};

const char kExpectedSignerName[] = VISTREL_SIGNER_NAME;

FileSignature::FileSignature(std::wstring path, std::string expectedSignerName)
    : expectedSignerName_(std::move(expectedSignerName)), path_(std::move(path)) {
    Initialize();
}

FileSignature::~FileSignature() = default;

void FileSignature::Initialize() {
    verification_ = std::make_unique<Verification>(path_.c_str());
    const LONG result = verification_->Run(WTD_STATEACTION_VERIFY);
    if (result != ERROR_SUCCESS) {
        TRACE_ERROR("the signature is not trusted", result);
        return;
    }
    if (CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(verification_->GetState()))
        signer_ = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer_)
        TRACE_ERROR("the signature has no signer");
}

bool FileSignature::IsAmbrelSigned(PCCERT_CONTEXT certificate) const {
    const auto readName = [&](char* buffer, DWORD size) {
        return CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, buffer, size);
    };
    std::string name(readName(nullptr, 0), '\0');
    if (name.empty() || readName(name.data(), name.size()) == 0) {
        TRACE_ERROR("the signer's name cannot be read", GetLastError());
        return false;
    }
    name.pop_back();  // the terminator
    return !name.empty() && name == expectedSignerName_;
}

std::optional<FileSignature::Thumbprint> FileSignature::GetCertificateThumbprint(PCCERT_CONTEXT certificate) {
    Thumbprint thumbprint = {};
    DWORD size = thumbprint.size();
    if (CertGetCertificateContextProperty(certificate, CERT_SHA256_HASH_PROP_ID, thumbprint.data(), &size))
        return thumbprint;
    TRACE_ERROR("no thumbprint", GetLastError());
    return std::nullopt;
}

std::vector<FileSignature::Thumbprint> FileSignature::GetCertificateChainThumbprints() const {
    if (!signer_)
        return {};
    if (signer_->csCertChain == 1) {
        TRACE_ERROR("the signer vouches for itself");
        return {};
    }
    std::vector<Thumbprint> thumbprints;
    for (DWORD index = 0; index < signer_->csCertChain; ++index) {
        const CRYPT_PROVIDER_CERT* element = WTHelperGetProvCertFromChain(signer_, index);
        if (!element || !element->pCert) {
            TRACE_ERROR("the chain lacks a certificate", index);
            return {};
        }
        if (index == 0 && !IsAmbrelSigned(element->pCert)) {
            TRACE_ERROR("another signer");
            return {};
        }
        const std::optional<Thumbprint> thumbprint = GetCertificateThumbprint(element->pCert);
        if (!thumbprint)
            return {};
        thumbprints.push_back(*thumbprint);
    }
    return thumbprints;
}

bool FileSignature::operator==(const FileSignature& other) const {
    const std::vector<Thumbprint> ours = GetCertificateChainThumbprints();
    const std::vector<Thumbprint> theirs = other.GetCertificateChainThumbprints();
    if (ours.empty() || theirs.empty())
        return false;
    if (ours.size() != theirs.size()) {
        TRACE_ERROR("the chains differ in length", ours.size(), theirs.size());
        return false;
    }
    if (ours.front() != theirs.front())
        TRACE_INFO("the signers' own certificates differ");
    for (size_t index = 1; index < ours.size(); ++index) {
        if (ours[index] != theirs[index]) {
            TRACE_ERROR("the chains differ", index);
            return false;
        }
    }
    return true;
}

}  // namespace filesignature
