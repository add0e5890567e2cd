#include "ui/storage_notice.h"

#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(StorageNotice, "StorageNotice");

void StorageNotice::Describe(TypeBuilder<StorageNotice>& t) { t.Field("_label", &StorageNotice::_label); }

void StorageNotice::Update() {
    if (!_label) return;
    const std::string& line = Engine::Current().Service<SettingsStore>().Trouble();
    if (_label->GetText() != line) _label->SetText(line);
}
