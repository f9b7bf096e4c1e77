/*
 * Holds one replaceable callback that says whether the pointer is captured; with none set the
 * answer is false.
 */
#include "engine/InputCapture.h"

namespace Engine::InputCapture {

namespace {
std::function<bool()>& Query() {
    static std::function<bool()> query;
    return query;
}
}  // namespace

void SetOverlayQuery(std::function<bool()> capturesPointer) { Query() = std::move(capturesPointer); }

bool pointerCaptured() { return Query() && Query()(); }

}  // namespace Engine::InputCapture
