/*
 * Works out what the canvas groups on an object and its ancestors add up to: alpha multiplies
 * along the whole chain, while a flag is settled by the first group that denies it. The queries
 * share one upward walk, which ends early when the visitor returns false. With no enabled group
 * the results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"

namespace Engine {

namespace {
// Every enabled group on the object and its ancestors, nearest first.
template <class F>
void EachGroup(const SceneObject* object, F&& visit) {
    for (const SceneObject* o = object; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->isDestroyPending())
                if (!visit(*g)) return;
}
}  // namespace

float CanvasGroup::AlphaAt(const SceneObject* object) {
    float alpha = 1;
    EachGroup(object, [&](const CanvasGroup& g) {
        alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    // Clamping lets a NaN through; this comparison fails for it and yields 0.
    return alpha >= 0 ? alpha : 0;
}

bool CanvasGroup::InteractableAt(const SceneObject* object) {
    bool result = true;
    // An assignment, not a comparison: the flag is stored and also returned, so the first false
    // ends the walk and remains the result.
    EachGroup(object, [&](const CanvasGroup& g) { return result = g.interactable; });
    return result;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject* object) {
    bool result = true;
    EachGroup(object, [&](const CanvasGroup& g) { return result = g.blocksRaycasts; });
    return result;
}

void CanvasGroup::BindFields(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace Engine
