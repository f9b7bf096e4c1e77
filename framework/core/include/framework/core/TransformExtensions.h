#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Transform.h"

namespace Korvel::Framework {

// Operations on transforms (see ArrayExtensions.h for how extensions are
// written). "World" is the position in the scene, "local" relative to the
// parent; setters keep the components they do not name. A null transform
// throws std::invalid_argument.
class TransformExtensions {
public:
    // World position.
    static void SetX(Engine::Transform* t, float x);
    static void SetY(Engine::Transform* t, float y);
    static void SetZ(Engine::Transform* t, float z);
    static void SetXY(Engine::Transform* t, float x, float y);
    static void SetXZ(Engine::Transform* t, float x, float z);
    static void SetYZ(Engine::Transform* t, float y, float z);
    static void SetXYZ(Engine::Transform* t, float x, float y, float z);

    // Local position.
    static void SetLocalX(Engine::Transform* t, float x);
    static void SetLocalY(Engine::Transform* t, float y);
    static void SetLocalZ(Engine::Transform* t, float z);
    static void SetLocalXY(Engine::Transform* t, float x, float y);
    static void SetLocalXZ(Engine::Transform* t, float x, float z);
    static void SetLocalYZ(Engine::Transform* t, float y, float z);
    static void SetLocalXYZ(Engine::Transform* t, float x, float y, float z);

    // Moves in world space.
    static void TranslateX(Engine::Transform* t, float x);
    static void TranslateY(Engine::Transform* t, float y);
    static void TranslateZ(Engine::Transform* t, float z);
    static void TranslateXY(Engine::Transform* t, float x, float y);
    static void TranslateXZ(Engine::Transform* t, float x, float z);
    static void TranslateYZ(Engine::Transform* t, float y, float z);
    static void TranslateXYZ(Engine::Transform* t, float x, float y, float z);

    // Moves in local space.
    static void TranslateLocalX(Engine::Transform* t, float x);
    static void TranslateLocalY(Engine::Transform* t, float y);
    static void TranslateLocalZ(Engine::Transform* t, float z);
    static void TranslateLocalXY(Engine::Transform* t, float x, float y);
    static void TranslateLocalXZ(Engine::Transform* t, float x, float z);
    static void TranslateLocalYZ(Engine::Transform* t, float y, float z);
    static void TranslateLocalXYZ(Engine::Transform* t, float x, float y, float z);

    // Local scale.
    static void SetScaleX(Engine::Transform* t, float x);
    static void SetScaleY(Engine::Transform* t, float y);
    static void SetScaleZ(Engine::Transform* t, float z);
    static void SetScaleXY(Engine::Transform* t, float x, float y);
    static void SetScaleXZ(Engine::Transform* t, float x, float z);
    static void SetScaleYZ(Engine::Transform* t, float y, float z);
    static void SetScale(Engine::Transform* t, float x, float y, float z);
    // x and y become `xy`, z stays.
    static void SetScaleXY(Engine::Transform* t, float xy);
    // All three become `scale`.
    static void SetScale(Engine::Transform* t, float scale);

    // Multiply the local scale's named components.
    static void ScaleByX(Engine::Transform* t, float x);
    static void ScaleByY(Engine::Transform* t, float y);
    static void ScaleByZ(Engine::Transform* t, float z);
    static void ScaleByXY(Engine::Transform* t, float x, float y);
    static void ScaleByXZ(Engine::Transform* t, float x, float z);
    static void ScaleByYZ(Engine::Transform* t, float y, float z);
    static void ScaleByXYZ(Engine::Transform* t, float x, float y, float z);
    static void ScaleByXY(Engine::Transform* t, float r);
    static void ScaleByXZ(Engine::Transform* t, float r);
    static void ScaleByYZ(Engine::Transform* t, float r);
    static void ScaleByXYZ(Engine::Transform* t, float r);

    // Turns by `angle` degrees about the world axis.
    static void RotateAroundX(Engine::Transform* t, float angle);
    static void RotateAroundY(Engine::Transform* t, float angle);
    static void RotateAroundZ(Engine::Transform* t, float angle);

    // Replace one world or local rotation angle (degrees), keep the other two.
    static void SetRotationX(Engine::Transform* t, float angle);
    static void SetRotationY(Engine::Transform* t, float angle);
    static void SetRotationZ(Engine::Transform* t, float angle);
    static void SetLocalRotationX(Engine::Transform* t, float angle);
    static void SetLocalRotationY(Engine::Transform* t, float angle);
    static void SetLocalRotationZ(Engine::Transform* t, float angle);

    // The direct children, in sibling order.
    static std::vector<Engine::Transform*> GetChildren(Engine::Transform* t);

    // Orders the direct children by `sortFunction(child)` (stable, by operator<)
    // and gives each child its place as sibling index.
    template <class SortFunction>
    static void Sort(Engine::Transform* t, SortFunction&& sortFunction) {
        std::vector<Engine::Transform*> children = GetChildren(t);
        using Key = std::decay_t<std::invoke_result_t<SortFunction&, Engine::Transform*>>;
        std::vector<std::pair<Key, Engine::Transform*>> keyed;
        keyed.reserve(children.size());
        // Each key is asked for once, however many comparisons the sort makes.
        for (Engine::Transform* child : children) keyed.emplace_back(std::invoke(sortFunction, child), child);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) keyed[i].second->SetSiblingIndex(i);
    }
    // Sort by the children's names, compared byte by byte.
    static void SortAlphabetically(Engine::Transform* t);

    static void DestroyChildren(Engine::Transform* t);
    static void DestroyChildrenImmediate(Engine::Transform* t);
    static void SetActiveChildren(Engine::Transform* target, bool isActive);

    // `action` on `target`, then on each child's subtree in sibling order
    // (depth first, parents before children). An empty `action` throws
    // std::invalid_argument.
    static void RecursiveAction(Engine::Transform* target, const std::function<void(Engine::Transform*)>& action);
};

}  // namespace Korvel::Framework
