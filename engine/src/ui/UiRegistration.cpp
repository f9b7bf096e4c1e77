/*
 * Makes the UI known to the engine in one call. It registers the component types, the operations
 * that authored events find by name and the UI system, and sets a locator that tells where an
 * object is on the screen.
 */
#include <optional>

#include "UiInternal.h"
#include "engine/App.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Operations.h"
#include "engine/ui/ApplicationQuit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScaleToFit.h"
#include "engine/ui/ScreenEdgeClearance.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/StaticLayer.h"
#include "engine/ui/UiMaterial.h"

namespace Engine {

void RegisterUiComponents() {
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<UiMaterial>();
    ComponentRegistry::Register<RichText>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Raycaster>();
    ComponentRegistry::Register<EventSystem>();
    ComponentRegistry::Register<RectClip>();
    ComponentRegistry::Register<ScrollView>();
    ComponentRegistry::Register<StaticLayer>();
    ComponentRegistry::Register<GridLayout>();
    ComponentRegistry::Register<ScaleToFit>();
    ComponentRegistry::Register<ScreenEdgeClearance>();
    ComponentRegistry::Register<ApplicationQuit>();
    // What authored UI events can call on the engine's own objects.
    Operations::Register<ApplicationQuit>("Quit", &ApplicationQuit::Quit);
    // UiEvent looks these names up when it binds content and again at each call, so they must be
    // registered before content that uses them is read, and renaming one breaks that content.
    Operations::Register<Button>("Click", &Button::Click);
    Operations::Register<SceneObject>("Activate", &SceneObject::Activate);
    Operations::Register<SceneObject>("Deactivate", &SceneObject::Deactivate);
    InstallUiSystem();
    // Input scripts aim at a UI element's centre on the screen; other objects
    // keep the default (their position through the camera).
    App::SetLocator([](SceneObject* o) -> std::optional<ScreenPoint> {
        // Of accepts null, so a null object also ends up with the default.
        const RectTransform* rt = RectTransform::Of(o);
        if (!rt) return std::nullopt;
        // Laid out first, so that an element moved or resized since the last pass is aimed at
        // where it is now.
        UiDetail::LayoutAll();
        return rt->screenCenter();
    });
}

}  // namespace Engine
