#pragma once

#include <unknwn.h>

#include <map>
#include <string>
#include <unordered_map>

namespace standins {

// The COM objects that the program has made, Wine's and the stand-ins' alike, until their last reference goes.
class WatchList {
public:
    void Watch(IUnknown* object, const char* madeBy);
    std::map<std::string, int> CountByMaker() const;

    void MarkAllRemoved();
    bool IsOnRemovedDevice(IUnknown* object) const;

private:
    struct Entry {
        const char* madeBy;
        bool removed = false;
    };

    static ULONG Release(IUnknown* object);

    std::unordered_map<IUnknown*, Entry> entries_;
    bool anyRemoved_ = false;
};

}  // namespace standins
