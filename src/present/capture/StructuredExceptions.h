#pragma once

#include <functional>

namespace tev::gfx {

// Runs `work`, and throws std::runtime_error if it raises a structured exception, such as an access violation. C++
// exceptions pass. The frames inside `work` are then left without their destructors being run, so whatever must be
// given back has to be owned outside it.
void TranslateSehException(const std::function<void()>& work);

}  // namespace tev::gfx
