#pragma once

#include "engine/Camera.h"

namespace Korvel::Framework {

// Operations on 2D cameras (see ArrayExtensions.h for how extensions are
// written). Heights and widths are of the view in world units; the aspect ratio
// is the screen's width over its height. A null camera throws std::invalid_argument.
class CameraExtensions {
public:
    static float GetHeight(const Engine::Camera* c);  // 2 x orthographic size
    static float GetWidth(const Engine::Camera* c);   // the height x aspect ratio
    static void SetHeight(Engine::Camera* c, float height);
    static void SetWidth(Engine::Camera* c, float width);
    // The orthographic sizes SetHeight and SetWidth would set.
    static float GetOrthoSizeFromHeight(const Engine::Camera* c, float height);
    static float GetOrthoSizeFromWidth(const Engine::Camera* c, float width);

    // The view's edges in world units.
    static float Top(const Engine::Camera* c);
    static float Bottom(const Engine::Camera* c);
    static float Right(const Engine::Camera* c);
    static float Left(const Engine::Camera* c);
};

}  // namespace Korvel::Framework
