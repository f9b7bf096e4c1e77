#pragma once

#include "framework/ui/SceneLoader.h"

namespace Korvel::Framework {

// The entry point to scene changes behind the transition. The first call
// makes the one loader from KFactory's transition template and keeps it
// across scene changes. Without a template (no KFactory asset, or none named)
// the scene still changes, at once and without a cover, with a warning.
namespace SceneLoaderHelper {
void Load(int sceneIndex);
void Reload();
// The loader, or nullptr before the first call (or without a template).
SceneLoader* instance();
}  // namespace SceneLoaderHelper

}  // namespace Korvel::Framework
