#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Animator;
}

namespace Quillway {

// An exit barrier of the finish area. Its open and closed looks are animations of its
// controller, which also holds the barrier's state: the level opens it when the car reaches the
// end of its path, the boss closes it behind itself, and the level opens it again when the boss
// dies.
class LevelExitBarrier : public Platform::Behaviour {
public:
    void Open();
    void Close();

    static void Describe(Platform::TypeBuilder<LevelExitBarrier>& t);

private:
    Platform::Ref<Platform::Animator> _animator;  // authored
};

}  // namespace Quillway
