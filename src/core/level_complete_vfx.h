#pragma once
#include "platform/core/behaviour.h"

namespace Quillway {
// Marks an effect object that is shown when the level is complete.
class LevelCompleteVFX : public Platform::Behaviour {};
}  // namespace Quillway
