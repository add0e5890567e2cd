#pragma once
#include <string_view>

#include "platform/render/overlay_painter.h"

namespace Quillway::Platform {

// The error overlay: a dark panel over the top of the picture with the text (Engine::ShownError)
// in white, long lines wrapped, so a refused file is read where the designer looks. Drawn by the
// renderer after everything else of the overlay while the engine shows an error.
void DrawErrorOverlay(OverlayPainter& painter, std::string_view text, int screenWidth, int screenHeight);

}  // namespace Quillway::Platform
