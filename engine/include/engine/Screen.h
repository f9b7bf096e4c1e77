#pragma once

#include <string>

namespace Engine {

// Which way up the screen is held. AutoRotation is the setting of a phone that
// turns with the device; a desktop window reports what its shape says.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// A rectangle in screen pixels measured from the bottom-left corner, y up,
// the way UI anchors run (0 at the bottom edge).
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Pixels cut off at each edge of the screen, by a notch or rounded corners.
struct ScreenInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

// The drawing surface: the window, or the offscreen image when headless.
namespace Screen {
int width();
int height();
void SetSize(int width, int height);  // the frame loop keeps this current

// The part of the screen that nothing covers. On a desktop it is the whole
// window; insets (from --safe-area) stand in for a phone's notch. Insets that
// meet or cross leave an empty area at the point where they meet.
PixelRect safeArea();
void SetSafeAreaInsets(ScreenInsets insets);
ScreenInsets safeAreaInsets();

// A window wider than tall is landscape (LandscapeLeft, the way a phone turned
// anticlockwise reads), otherwise portrait.
ScreenOrientation orientation();
}  // namespace Screen

// Capture of the frame being drawn. The file is written after this frame is
// drawn and before it is shown; a relative path goes into the data folder.
namespace ScreenCapture {
void CaptureToFile(const std::string& path);
}  // namespace ScreenCapture

}  // namespace Engine
