#pragma once

#include <string>

#include "engine/ComponentRegistry.h"
#include "framework/core/UIButtonBase.h"

namespace Korvel::Framework {

// A button that changes to the scene with build index "_sceneIndex" behind
// the transition.
class UIButtonLoadScene : public UIButtonBase {
    ENGINE_COMPONENT(Korvel.Framework.UIButtonLoadScene)

    int _sceneIndex = 0;

    void Button_OnClick() override;
    void BindFields(Engine::FieldVisitor& v) override;
};

// A button that loads the active scene again behind the transition.
class UIButtonReloadScene : public UIButtonBase {
    ENGINE_COMPONENT(Korvel.Framework.UIButtonReloadScene)

    void Button_OnClick() override;
};

// A button that opens the web address "_strURL" in the system's browser
// (Engine::UrlOpener: never through a shell).
class UIButtonOpenURL : public UIButtonBase {
    ENGINE_COMPONENT(Korvel.Framework.UIButtonOpenURL)

    std::string _strURL;

    void Button_OnClick() override;
    void BindFields(Engine::FieldVisitor& v) override;
};

// Registers the scene loader's content types (KFactory, SceneLoader and the
// three buttons).
void RegisterSceneLoaderTypes();

}  // namespace Korvel::Framework
