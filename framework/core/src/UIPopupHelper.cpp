/*
 * Keeps one popup root for the whole program; each SetPopupRoot call replaces the root held
 * before.
 */
#include "framework/core/UIPopupHelper.h"

#include "engine/Object.h"

namespace Korvel::Framework {

namespace {
Engine::Handle<Engine::Transform> s_popupRoot;
}

Engine::Transform* UIPopupHelper::popupRoot() { return s_popupRoot.get(); }

void UIPopupHelper::SetPopupRoot(Engine::Transform* root) { s_popupRoot = root; }

}  // namespace Korvel::Framework
