#pragma once

#include <string>

namespace Engine {

// The drawing surface: the window, or the offscreen image when headless.
namespace Screen {
int width();
int height();
void SetSize(int width, int height);  // the frame loop keeps this current
}  // namespace Screen

// Capture of the frame being drawn. The file is written after this frame is
// drawn and before it is shown; a relative path goes into the data folder.
namespace ScreenCapture {
void CaptureToFile(const std::string& path);
}  // namespace ScreenCapture

}  // namespace Engine
