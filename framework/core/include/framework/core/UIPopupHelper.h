#pragma once

#include "engine/Listener.h"
#include "engine/ObjectTemplate.h"
#include "engine/Transform.h"

namespace Korvel::Framework {

class UIPopupBehaviour;
class UIPopupConfirm;
class UIPopupMessage;

// Static access to the popup layer: the transform under which popups, the
// tutorial frame, toasts and effects are placed, and the creation of popups.
//
// The layer lives here so that the game's own code can use it without the
// popup components; the creating operations are defined beside those
// components, in framework_ui, which a program links to create popups.
class UIPopupHelper {
public:
    UIPopupHelper() = delete;

    // The popup layer, or nullptr until one is set. Held as a handle, so a
    // layer that was destroyed reads as unset instead of dangling.
    static Engine::Transform* popupRoot();
    // nullptr unsets it.
    static void SetPopupRoot(Engine::Transform* root);

    // Creates a popup from `popupTemplate` under the popup layer (the first
    // canvas of the loaded scenes when none is set) and opens it. nullptr when
    // the template is missing, there is no canvas, or the copy has no T.
    template <class T>
    static T* Create(const Engine::ObjectTemplate* popupTemplate);
    static UIPopupBehaviour* Create(const Engine::ObjectTemplate* popupTemplate);
    // Create, then fill the labels and keep `onConfirm`, called once with
    // whether Yes closed the popup.
    static UIPopupConfirm* CreateConfirm(const Engine::ObjectTemplate* popupTemplate, const std::string& header,
                                         const std::string& content, std::function<void(bool)> onConfirm);
    static UIPopupMessage* CreateMessage(const Engine::ObjectTemplate* popupTemplate, const std::string& message);

    // Raised with every popup Create makes, once it is open(ing).
    static Engine::ListenerList<UIPopupBehaviour*>& eventPopupCreated();

private:
    static UIPopupBehaviour* CreateAs(const Engine::ObjectTemplate* popupTemplate, bool (*accepts)(UIPopupBehaviour*));
};

template <class T>
T* UIPopupHelper::Create(const Engine::ObjectTemplate* popupTemplate) {
    // Defined where T is complete: the caller includes T's header.
    return static_cast<T*>(
        CreateAs(popupTemplate, [](UIPopupBehaviour* p) { return dynamic_cast<T*>(p) != nullptr; }));
}

}  // namespace Korvel::Framework
