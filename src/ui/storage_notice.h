#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

// The menu's line that says when progress is not being kept (no storage, a failed save, a full
// browser storage): the settings store's trouble line, empty while saving works.
class StorageNotice : public Quillway::Platform::Behaviour {
public:
    void Update() override;

    static void Describe(Quillway::Platform::TypeBuilder<StorageNotice>& t);

private:
    Quillway::Platform::Ref<Quillway::Platform::Text> _label;
};
