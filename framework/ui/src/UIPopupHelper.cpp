// The creating half of UIPopupHelper (the layer itself lives in framework_core).

#include "framework/core/UIPopupHelper.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/UIPopupBehaviour.h"
#include "framework/ui/UIPopupConfirm.h"

namespace Korvel::Framework {

// A function-local static is built on first use, so listeners can be added before any popup
// exists, even during static initialisation.
Engine::ListenerList<UIPopupBehaviour*>& UIPopupHelper::eventPopupCreated() {
    static Engine::ListenerList<UIPopupBehaviour*> event;
    return event;
}

// Copies the template under the popup layer and returns the first popup component on the copy that
// accepts takes, in component order. Null comes back when the template is missing, when there is
// no place to put the copy, or when no popup component is accepted.
UIPopupBehaviour* UIPopupHelper::CreateAs(const Engine::ObjectTemplate* popupTemplate, bool (*accepts)(UIPopupBehaviour*)) {
    if (!popupTemplate) {
        Engine::Log::Error("UIPopupHelper: no popup template given");
        return nullptr;
    }
    // A canvas found here is kept as the popup root, so later calls skip the search.
    if (!popupRoot())
        if (Engine::Canvas* canvas = Engine::FindFirstActive<Engine::Canvas>()) SetPopupRoot(canvas->transform());
    Engine::Transform* root = popupRoot();
    if (!root) {
        Engine::Log::Error("UIPopupHelper: no popup layer and no canvas to place '" + popupTemplate->file() + "' on");
        return nullptr;
    }
    // Under the layer with the template's own local layout; the popup's
    // creation hook runs during the copy, so it is stacked and opening here.
    Engine::SceneObject* copy = Engine::Instantiate(popupTemplate, root->sceneObject(), false);
    std::vector<UIPopupBehaviour*> found;
    copy->GetComponents(found);
    UIPopupBehaviour* popup = nullptr;
    for (UIPopupBehaviour* p : found)
        if (accepts(p)) {
            popup = p;
            break;
        }
    // The count is taken after the copy, so it includes a background the popup made during
    // creation: with 2 children before, popup and background make 4 and the popup goes to index 3.
    copy->SetSiblingIndex(root->sceneObject()->childCount() - 1);  // drawn above the rest
    if (!popup) {
        Engine::Log::Error("UIPopupHelper: '" + popupTemplate->file() + "' has no popup of the kind asked for");
        return nullptr;
    }
    // Listeners run before CreateConfirm or CreateMessage fills in the texts.
    eventPopupCreated().Invoke(popup);
    return popup;
}

UIPopupBehaviour* UIPopupHelper::Create(const Engine::ObjectTemplate* popupTemplate) {
    return CreateAs(popupTemplate, [](UIPopupBehaviour*) { return true; });
}

UIPopupConfirm* UIPopupHelper::CreateConfirm(const Engine::ObjectTemplate* popupTemplate, const std::string& header,
                                             const std::string& content, std::function<void(bool)> onConfirm) {
    auto* popup = Create<UIPopupConfirm>(popupTemplate);
    // When creation fails, onConfirm is dropped without being called.
    if (popup) popup->Construct(header, content, std::move(onConfirm));
    return popup;
}

UIPopupMessage* UIPopupHelper::CreateMessage(const Engine::ObjectTemplate* popupTemplate, const std::string& message) {
    auto* popup = Create<UIPopupMessage>(popupTemplate);
    if (popup) popup->Construct(message);
    return popup;
}

}  // namespace Korvel::Framework
