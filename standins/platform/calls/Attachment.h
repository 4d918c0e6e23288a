// Data of the stand-ins' own on an object of Wine's, kept among its private data. It goes when the object really does,
// which for one that is still bound or recorded somewhere is later than its last Release.
#pragma once

#include <d3d9.h>

#include <bit>
#include <memory>
#include <type_traits>

#include "standins/platform/calls/ComObject.h"

namespace standins {

template <class T>
class Attachment : public ComObject {
public:
    explicit Attachment(std::shared_ptr<T> data) : ComObject(Methods()), data_(std::move(data)) {}

    template <class Object>
    static void Set(Object* object, std::shared_ptr<T> data) {
        const auto attachment = Make<Attachment>(std::move(data));
        if constexpr (std::is_base_of_v<IDirect3DResource9, Object>)
            object->SetPrivateData(Key(), attachment->AsInterface(), sizeof(IUnknown*), D3DSPD_IUNKNOWN);
        else
            object->SetPrivateDataInterface(Key(), attachment->AsInterface());
    }

    // Null when the object carries no T.
    template <class Object>
    static std::shared_ptr<T> Get(Object* object) {
        ComPtr<IUnknown> attachment;
        if constexpr (std::is_base_of_v<IDirect3DResource9, Object>) {
            DWORD size = sizeof(IUnknown*);
            object->GetPrivateData(Key(), attachment.GetAddressOf(), &size);
        } else {
            UINT size = sizeof(IUnknown*);
            object->GetPrivateData(Key(), &size, attachment.GetAddressOf());
        }
        return attachment ? From<Attachment>(attachment.Get())->data_ : nullptr;
    }

    template <class Object, class... Args>
    static std::shared_ptr<T> GetOrMake(Object* object, Args... args) {
        std::shared_ptr<T> data = Get(object);
        if (!data) {
            data = std::make_shared<T>(args...);
            Set(object, data);
        }
        return data;
    }

private:
    static const MethodTable& Methods() {
        static const MethodTable table("Attachment", {}, {});
        return table;
    }

    // The table's address tells one T from another.
    static GUID Key() { return std::bit_cast<GUID>(std::array<const void*, 2>{&Methods(), &Methods()}); }

    std::shared_ptr<T> data_;
};

}  // namespace standins
