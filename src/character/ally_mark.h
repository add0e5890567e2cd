#pragma once
#include "platform/core/behaviour.h"

namespace Quillway::Character {
// A level mark for allies, hidden once the path has been drawn.
class AllyMark : public Platform::Behaviour {};
}  // namespace Quillway::Character
