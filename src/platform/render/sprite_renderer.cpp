/*
 * Registers SpriteRenderer as a behaviour; its code lives in the header.
 */
#include "platform/render/sprite_renderer.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(SpriteRenderer, "Platform.SpriteRenderer");

}  // namespace Quillway::Platform
