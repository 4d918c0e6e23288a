/*
 * Implements the part of DirectComposition that shows one scaled swap chain per target. A target
 * has a root visual, and the visual has a swap chain and a transform; the setters only store
 * these. Commit goes through the targets of its device and tells the swap chain's presentation
 * which window to appear in and at what scale. A change to the root, the content or a scale is
 * therefore passed on at the next Commit and not before.
 */
#include "standins/platform/dxgi/Composition.h"

#include <dcomp.h>

#include <span>
#include <utility>
#include <vector>

#include "standins/platform/calls/ComObject.h"
#include "standins/platform/dxgi/SwapChain.h"

namespace standins {
namespace {

struct Scale {
    float x = 1;
    float y = 1;
};

// Lets visuals and groups ask for a scale without knowing whether it comes from a single transform
// or a group.
class Transform : public ComObject {
public:
    virtual Scale GetScale() const = 0;

protected:
    using ComObject::ComObject;
};

class ScaleTransform : public Transform {
public:
    ScaleTransform() : Transform(Methods()) {}

    Scale GetScale() const override { return scale_; }

private:
    static const MethodTable& Methods() {
        static const MethodTable table("IDCompositionScaleTransform", {},
                                       {SERVE(ScaleTransform, IDCompositionScaleTransform, SetScaleX),
                                        SERVE(ScaleTransform, IDCompositionScaleTransform, SetScaleY),
                                        SERVE(ScaleTransform, IDCompositionScaleTransform, SetCenterX),
                                        SERVE(ScaleTransform, IDCompositionScaleTransform, SetCenterY)});
        return table;
    }

    static HRESULT SetFactor(float& factor, float value) {
        // The condition is written as a negation so that NaN is refused too, since every
        // comparison with it is false. 0 is accepted, 100000 is not.
        if (!(value >= 0 && value < 1e5f))
            return Misuse("the scale is negative, huge or not a number");
        factor = value;
        return S_OK;
    }

    HRESULT SetScaleX(float x) { return SetFactor(scale_.x, x); }
    HRESULT SetScaleY(float y) { return SetFactor(scale_.y, y); }
    // With the centre at the origin, a transform is just two factors and needs no offset.
    // SetCenterY relies on the same test.
    HRESULT SetCenterX(float x) { return x == 0 ? S_OK : Uncovered("a centre other than the origin"); }
    HRESULT SetCenterY(float y) { return SetCenterX(y); }

    Scale scale_;
};

class TransformGroup : public Transform {
public:
    explicit TransformGroup(std::vector<ComPtr<Transform>> members)
        : Transform(Methods()), members_(std::move(members)) {}

    Scale GetScale() const override {
        // The product starts at 1, so an empty group changes nothing. Scales of (2, 3) and (0.5,
        // 1) give (1, 3), in either order. The members are asked each time, so a factor set after
        // the group was made still counts.
        Scale product;
        for (const ComPtr<Transform>& member : members_)
            product = {product.x * member->GetScale().x, product.y * member->GetScale().y};
        return product;
    }

private:
    static const MethodTable& Methods() {
        static const MethodTable table("IDCompositionTransform", {}, {});
        return table;
    }

    std::vector<ComPtr<Transform>> members_;
};

class Visual : public ComObject {
public:
    Visual() : ComObject(Methods()) {}

    SwapChain* Content() const { return content_.Get(); }
    // A visual without a transform is shown at its own size.
    Scale GetScale() const { return transform_ ? transform_->GetScale() : Scale{}; }

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "IDCompositionVisual", {},
            {SERVE(Visual, IDCompositionVisual, SetContent), SERVE(Visual, IDCompositionVisual, SetTransform)});
        return table;
    }

    HRESULT SetContent(IUnknown* content) {
        auto* swapChain = From<SwapChain>(content);
        // Null passes this test; anything else must be a swap chain that was created for
        // composition, and a refused content leaves the old one in place.
        if (content && !(swapChain && swapChain->GetPresentation().info.composition))
            return Misuse("the content is not a swap chain for composition");
        content_ = swapChain;
        return S_OK;
    }

    HRESULT SetTransform(IDCompositionTransform* transform) {
        transform_ = From<Transform>(transform);
        return S_OK;
    }

    ComPtr<SwapChain> content_;
    ComPtr<Transform> transform_;
};

// Keeps two states apart: root_ is what the program has set, shown_ is what the last Commit put in
// the window. Being listed lets Commit and the check for duplicates find the targets without the
// device owning them.
class Target : public ComObject, public Listed<Target> {
public:
    // The reference to the device keeps it alive as long as the target. CommitFor compares
    // addresses, and a new device could otherwise turn up at the address of a dead one.
    Target(ComObject* device, HWND window, bool topmost)
        : ComObject(Methods()), device_(device), window_(window), topmost_(topmost) {}
    // The content leaves the window when the target goes, without waiting for a Commit.
    ~Target() override { Show(nullptr, {}); }

    bool IsAt(HWND window, bool topmost) const { return window_ == window && topmost_ == topmost; }

    void CommitFor(const ComObject* device) {
        // The list holds the targets of all devices, so those of others must be passed over. A
        // missing root shows nothing.
        if (device == device_.Get())
            Show(root_ ? root_->Content() : nullptr, root_ ? root_->GetScale() : Scale{});
    }

private:
    static const MethodTable& Methods() {
        static const MethodTable table("IDCompositionTarget", {}, {SERVE(Target, IDCompositionTarget, SetRoot)});
        return table;
    }

    HRESULT SetRoot(IDCompositionVisual* visual) {
        root_ = From<Visual>(visual);
        return S_OK;
    }

    void Show(SwapChain* content, Scale scale) {
        // Old content is detached before new content gets the window. If the content is the same,
        // this is skipped, and composing it again only updates the scale. shown_ still holds a
        // reference to the old swap chain here, even if the program has released its own.
        if (shown_ && shown_.Get() != content)
            shown_->GetPresentation().Compose(nullptr, 1, 1);
        shown_ = content;
        if (shown_)
            shown_->GetPresentation().Compose(window_, scale.x, scale.y);
    }

    ComPtr<ComObject> device_;
    HWND window_;
    bool topmost_;
    ComPtr<Visual> root_;
    ComPtr<SwapChain> shown_;
};

class CompositionDevice : public ComObject {
public:
    CompositionDevice() : ComObject(Methods()) {}

private:
    static const MethodTable& Methods() {
        static const MethodTable table("IDCompositionDevice", {__uuidof(IDCompositionDevice)},
                                       {SERVE(CompositionDevice, IDCompositionDevice, Commit),
                                        SERVE(CompositionDevice, IDCompositionDevice, CreateTargetForHwnd),
                                        SERVE(CompositionDevice, IDCompositionDevice, CreateVisual),
                                        SERVE(CompositionDevice, IDCompositionDevice, CreateScaleTransform),
                                        SERVE(CompositionDevice, IDCompositionDevice, CreateTransformGroup)});
        return table;
    }

    HRESULT Commit() {
        Target::ForEach([this](Target& target) { target.CommitFor(this); });
        return S_OK;
    }

    HRESULT CreateTargetForHwnd(HWND window, BOOL topmost, IDCompositionTarget** target) {
        if (!IsWindow(window))
            return E_INVALIDARG;
        // A window can have one topmost target and one that is not, but no two of the same kind,
        // whichever device made them. Any nonzero topmost counts as true.
        if (Target::Any([&](const Target& other) { return other.IsAt(window, topmost); }))
            return Misuse("the window already has a composition target", kWindowAlreadyComposed);
        return Make<Target>(this, window, topmost)->HandOut(target);
    }

    HRESULT CreateVisual(IDCompositionVisual** visual) { return Make<Visual>()->HandOut(visual); }
    HRESULT CreateScaleTransform(IDCompositionScaleTransform** scale) { return Make<ScaleTransform>()->HandOut(scale); }

    HRESULT CreateTransformGroup(IDCompositionTransform** transforms, UINT count, IDCompositionTransform** group) {
        std::vector<ComPtr<Transform>> members;
        for (IDCompositionTransform* transform : std::span(transforms, count)) {
            // The transform is added first and tested afterwards; on failure the whole vector is
            // dropped, and with it the references taken so far.
            if (!members.emplace_back(From<Transform>(transform)))
                return Misuse("a transform is missing");
        }
        return Make<TransformGroup>(std::move(members))->HandOut(group);
    }

    static constexpr auto kWindowAlreadyComposed = static_cast<HRESULT>(0x88980800);
};

}  // namespace

HRESULT CreateCompositionDevice(HRESULT (*create)(IDXGIDevice*, REFIID, void**), IDXGIDevice* renderingDevice,
                                REFIID id, void** device) {
    if (!TheState().options.swapChains)
        return create(renderingDevice, id, device);
    // The rendering device serves only for this check; the composition device keeps no link to it.
    if (TheState().objects.IsOnRemovedDevice(renderingDevice))
        return DXGI_ERROR_DEVICE_REMOVED;
    return Make<CompositionDevice>()->QueryInterface(id, device);
}

}  // namespace standins
