// Ending the program at once (Exit, the login's Cancel); tests replace the ending.
#pragma once

#include <functional>

namespace program {
void End();
void SetEnd(std::function<void()> end);  // empty restores the real ending
}  // namespace program
