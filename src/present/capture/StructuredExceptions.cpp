#include "present/capture/StructuredExceptions.h"

#include <windows.h>

#include <exception>
#include <stdexcept>

namespace tev::gfx {
namespace {

// C++ exceptions travel as structured ones, so they are carried past the handler below by hand.
void RunKeepingException(const std::function<void()>& work, std::exception_ptr& thrown) {
    try {
        work();
    } catch (...) {
        thrown = std::current_exception();
    }
}

// A function with __try can own no object.
bool RunsWithoutFault(const std::function<void()>& work, std::exception_ptr& thrown) {
    __try {
        RunKeepingException(work, thrown);
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
    return true;
}

}  // namespace

void TranslateSehException(const std::function<void()>& work) {
    std::exception_ptr thrown;
    if (!RunsWithoutFault(work, thrown))
        throw std::runtime_error("SEH exception occurred.");
    if (thrown)
        std::rethrow_exception(thrown);
}

}  // namespace tev::gfx
