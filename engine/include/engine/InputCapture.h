#pragma once

#include <functional>

namespace Engine {

// Something drawn over the whole game (a full-screen advertisement, say) can
// take the pointer for itself; the UI then delivers no pointer events and game
// code that reads the pointer directly should ask pointerCaptured() first.
namespace InputCapture {
void SetOverlayQuery(std::function<bool()> capturesPointer);
bool pointerCaptured();
}  // namespace InputCapture

}  // namespace Engine
