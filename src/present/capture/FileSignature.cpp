#include "present/capture/FileSignature.h"

#include <softpub.h>

#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "core/log/Trace.h"
#include "core/util/Handles.h"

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

using UniqueNameInfo = tev::gfx::UniqueHandleOf<CERT_NAME_INFO*, LocalFree>;

// Gives an empty text for one that is not UTF-8.
std::wstring WidenUtf8(const std::string& text) {
    const auto widen = [&](wchar_t* buffer, int size) {
        return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), buffer,
                                   size);
    };
    std::wstring wide(widen(nullptr, 0), L'\0');
    wide.resize(widen(wide.data(), static_cast<int>(wide.size())));
    return wide;
}

// Every value in wide text.
UniqueNameInfo DecodeSubject(const CERT_INFO& certificate) {
    CERT_NAME_INFO* subject = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME, certificate.Subject.pbData,
                             certificate.Subject.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &subject, &size))
        TRACE_ERROR("the signer's name cannot be read", GetLastError());
    return UniqueNameInfo(subject);
}

// None unless the subject has exactly one, and it is text.
std::optional<std::wstring> GetCommonName(const CERT_INFO& certificate) {
    const UniqueNameInfo subject = DecodeSubject(certificate);
    if (!subject)
        return std::nullopt;
    std::optional<std::wstring> name;
    for (const CERT_RDN& part : std::span(subject->rgRDN, subject->cRDN)) {
        for (const CERT_RDN_ATTR& attribute : std::span(part.rgRDNAttr, part.cRDNAttr)) {
            if (std::strcmp(attribute.pszObjId, szOID_COMMON_NAME) != 0)
                continue;
            if (name || !IS_CERT_RDN_CHAR_STRING(attribute.dwValueType)) {
                TRACE_ERROR("the signer has more than one common name, or one that is not text");
                return std::nullopt;
            }
            // The length, and not a terminator, ends the value, so that nothing can follow a name that ends early.
            // A decoder may count the terminator as well.
            std::wstring_view value(reinterpret_cast<const wchar_t*>(attribute.Value.pbData),
                                    attribute.Value.cbData / sizeof(wchar_t));
            if (value.ends_with(L'\0'))
                value.remove_suffix(1);
            name.emplace(value);
        }
    }
    if (!name)
        TRACE_ERROR("the signer has no common name");
    return name;
}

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

// Every customer of an authority shares the chain above the signer, so the signer's own name is what tells the maker
// from anyone else. It is the one common name of the subject, as written: no other field stands in for a missing one,
// and no conversion maps a look-alike letter to a plain one.
bool FileSignature::IsAmbrelSigned(PCCERT_CONTEXT certificate) const {
    if (!certificate)
        return false;
    const std::optional<std::wstring> name = GetCommonName(*certificate->pCertInfo);
    const std::wstring expected = WidenUtf8(expectedSignerName_);
    return name && !expected.empty() && *name == expected;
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
