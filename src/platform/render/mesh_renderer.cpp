/*
 * Registers the renderer under the name that content files use.
 */
#include "platform/render/mesh_renderer.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(MeshRenderer, "Platform.MeshRenderer");

}  // namespace Quillway::Platform
