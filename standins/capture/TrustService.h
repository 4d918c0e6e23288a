#pragma once

#include "standins/platform/hooks/ExportHook.h"

namespace standins {

// The two things that a signature check misses in Wine: a certificate's SHA-256 hash property, and WinVerifyTrust's
// refusing a chain whose root is not trusted. The file's hash, its signature and the chain are checked by Wine itself.
class TrustService {
public:
    TrustService();

private:
    ExportHook hashes_;
    ExportHook roots_;
};

}  // namespace standins
