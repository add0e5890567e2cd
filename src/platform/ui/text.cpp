/*
 * Registers Text as "Platform.Text"; its methods are all inline in the header.
 */
#include "platform/ui/text.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Text, "Platform.Text");

}  // namespace Quillway::Platform
