#pragma once

namespace standins {

// While it lives, calls of an exported function go to a replacement, whether they come through the imports of the
// program and its own libraries, loaded before or after, or through GetProcAddress. Hooks of one function nest.
//
//     ExportHook hook(L"user32.dll", "GetDpiForSystem", &FakeDpi, &realDpi);
class ExportHook {
public:
    // `original` receives the function that was in force. Throws when the library has no such export.
    template <class Function>
    ExportHook(const wchar_t* library, const char* name, Function* replacement, Function** original = nullptr)
        : target_(&Prepare(library, name)), previous_(*target_) {
        if (original)
            *original = reinterpret_cast<Function*>(previous_);
        *target_ = reinterpret_cast<void*>(replacement);
    }
    ExportHook(const ExportHook&) = delete;
    ExportHook& operator=(const ExportHook&) = delete;
    ~ExportHook() { *target_ = previous_; }

    // Leads the export through a jump that stays for good, and gives the jump's target. An address that was looked up
    // before the first Prepare escapes every hook; one looked up after it follows them all.
    static void*& Prepare(const wchar_t* library, const char* name);

private:
    void** target_;
    void* previous_;
};

}  // namespace standins
