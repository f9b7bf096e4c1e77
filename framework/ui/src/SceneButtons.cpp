/*
 * Gives three buttons their click actions, which load a scene by index, reload the active one or
 * open a URL, and registers them along with the loader and its settings. The scene buttons go
 * through SceneLoaderHelper, which decides whether a cover is shown.
 */
#include "framework/ui/SceneButtons.h"

#include "engine/FieldVisitor.h"
#include "engine/UrlOpener.h"
#include "framework/ui/KFactory.h"
#include "framework/ui/SceneLoader.h"
#include "framework/ui/SceneLoaderHelper.h"

namespace Korvel::Framework {

// The index is a build index. With a cover, SceneLoader logs an error and stays idle if it is out
// of range.
void UIButtonLoadScene::Button_OnClick() { SceneLoaderHelper::Load(_sceneIndex); }

void UIButtonLoadScene::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_sceneIndex", _sceneIndex);
}

void UIButtonReloadScene::Button_OnClick() { SceneLoaderHelper::Reload(); }

void UIButtonOpenURL::Button_OnClick() { Engine::UrlOpener::Open(_strURL); }

void UIButtonOpenURL::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_strURL", _strURL);
}

void RegisterSceneLoaderTypes() {
    Engine::ComponentRegistry::Register<KFactory>();
    Engine::ComponentRegistry::Register<SceneLoader>();
    Engine::ComponentRegistry::Register<UIButtonLoadScene>();
    Engine::ComponentRegistry::Register<UIButtonReloadScene>();
    Engine::ComponentRegistry::Register<UIButtonOpenURL>();
}

}  // namespace Korvel::Framework
