#include "platform/services/settings_store.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/folder_file.h"
#include "platform/core/log.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/atomic_file.h"
#include "platform/services/data_folder.h"

namespace Quillway::Platform {

namespace {

constexpr const char* kNotSaved = "Progress was not saved: storage failed";

std::filesystem::path StoreFile(const Engine& engine) {
    const auto& dir = engine.Config().dataDir;
    // The empty path is the signal for a memory-only store, which the constructor and Save both
    // test.
    return dir.empty() ? std::filesystem::path{} : dir / SettingsStore::kFileName;
}

// A key must survive the trip through JSON unchanged.
bool IsValidKey(const std::string& key) {
    // dump throws on text that is not UTF-8, and the catch turns that into false. Checking here
    // keeps a bad key from breaking every later Save.
    if (key.empty()) return false;
    try {
        (void)nlohmann::json(key).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Has no colons or spaces, so it can be part of a file name. It counts whole seconds, so two calls
// may return the same text.
std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

}  // namespace

SettingsStore::SettingsStore(Engine& engine) : SettingsStore(StoreFile(engine), Writes::PerMoment) {
    engine_ = &engine;
    engine.Service<AppLifecycle>().ShownChanged.Subscribe(this, &SettingsStore::OnShown);
}

SettingsStore::SettingsStore(std::filesystem::path file, Writes writes) : file_(std::move(file)) {
    if (!file_.empty() && writes == Writes::PerMoment) writer_ = std::make_unique<AtomicFileWriter>(file_);
    if (file_.empty()) {
        Log::Warning("settings store has no data folder: progress is kept in memory only");
        return;
    }
    std::string error;
    if (!DataFolder::Ensure(file_.parent_path(), &error)) {
        Log::Error("settings store: " + error + "; progress will not be saved");
        trouble_ = "Progress will not be kept on this device";
        return;
    }
    AtomicFile::RemoveStaleTemporaries(file_);
    Load();
}

void SettingsStore::Load() {
    std::string text, why;
    switch (FolderFile::Read(file_.parent_path(), file_.filename(), kMaxFileBytes, text, why)) {
        case FolderFile::Status::Missing: return;
        // A file of the folder that could not be read is a damaged store: kept aside, never
        // overwritten by the next save.
        case FolderFile::Status::Unreadable: return SetAside("it " + why);
        case FolderFile::Status::Refused: {
            // A folder in the store's place would make every rename over it fail: it is moved aside
            // as a damaged store is, and saving works again at once.
            std::error_code ec;
            if (std::filesystem::is_directory(std::filesystem::symlink_status(file_, ec)))
                return SetAside("it is a folder");
            // Not read (a link out of the folder, a FIFO, a device, ...); the next write replaces the
            // entry itself with a file of the folder, never what it leads to.
            Log::Warning("settings store " + file_.string() + " " + why + "; starting from an empty store");
            return;
        }
        case FolderFile::Status::Ok: break;
    }
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return SetAside("it is not JSON");
    if (!doc.is_object()) return SetAside("it is not a JSON object of keys to integers");
    std::map<std::string, int> values;
    std::string bad;
    for (auto& [key, value] : doc.items()) {
        bool fits = value.is_number_integer() &&
                    (value.is_number_unsigned() ? value.get<unsigned long long>() <= std::numeric_limits<int>::max()
                                                : value.get<long long>() >= std::numeric_limits<int>::min() &&
                                                      value.get<long long>() <= std::numeric_limits<int>::max());
        if (fits)
            values[key] = static_cast<int>(value.get<long long>());
        else if (bad.empty())
            bad = key;
    }
    // One bad value costs that key only; the file is still kept aside, as for any damage.
    if (!bad.empty()) SetAside("the value of \"" + bad + "\" is not a 32-bit integer", values.size());
    values_ = std::move(values);
}

// `kept` only shapes the log message: zero says the store starts empty, otherwise it gives the
// number of keys still in use.
void SettingsStore::SetAside(const std::string& reason, size_t kept) {
    std::filesystem::path backup = file_.string() + ".damaged-" + UtcStamp();
    std::error_code ec;
    // Looks for a free name, so an earlier backup from the same second is not replaced: first the
    // bare stamp, then "-2", "-3" and so on. With `ec` passed, a failed check returns false and
    // ends the loop.
    for (int n = 2; std::filesystem::exists(backup, ec); ++n)
        backup = file_.string() + ".damaged-" + UtcStamp() + "-" + std::to_string(n);
    std::filesystem::rename(file_, backup, ec);
    if (ec) {
        Log::Warning(
            "settings store " + file_.string() + " is damaged (" + reason + ") and could not be kept aside (" +
            ec.message() + ")" +
            (kept == 0 ? "; starting from an empty store" : "; keeping its other " + std::to_string(kept) + " key(s)"));
        // The damaged file stays under its own name here, so the next successful save replaces it.
        return;
    }
    damagedBackup_ = backup;
    Log::Warning(
        "settings store " + file_.string() + " is damaged (" + reason + "); kept aside as " + backup.string() +
        (kept == 0 ? "; starting from an empty store" : "; keeping its other " + std::to_string(kept) + " key(s)"));
}

int SettingsStore::GetInt(const std::string& key) const {
    auto it = values_.find(key);
    // A missing key reads as 0, so only HasKey can tell it from a stored 0.
    return it == values_.end() ? 0 : it->second;
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::SetInt(const std::string& key, int value) {
    if (!IsValidKey(key)) {
        Log::Error("settings store: refused a key that is empty or not UTF-8 text");
        return;
    }
    auto it = values_.find(key);
    // An unchanged value costs no disk write. A new key set to 0 is still stored, because its
    // absence is tested first.
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    Changed();
}

void SettingsStore::DeleteKey(const std::string& key) {
    // erase returns the number removed, so deleting an unknown key does not cause a save.
    if (values_.erase(key)) Changed();
}

void SettingsStore::DeleteAll() {
    values_.clear();
    // Saves even if the store was already empty.
    Changed();
}

SettingsStore::~SettingsStore() {
    if (AppLifecycle* app = engine_ ? engine_->FindService<AppLifecycle>() : nullptr)
        app->ShownChanged.Unsubscribe(this, &SettingsStore::OnShown);
    Flush();
}

// A hidden window may be the last the player sees of the game before the system ends it.
void SettingsStore::OnShown(bool shown) {
    if (!shown) Flush();
}

void SettingsStore::Changed() {
    if (batchDepth_ > 0 || writer_) {
        unsaved_ = true;
        return;
    }
    Save();
}

SettingsStore::Batch::~Batch() {
    if (--store_.batchDepth_ == 0 && store_.unsaved_ && !store_.writer_) store_.Save();
}

std::string SettingsStore::Text() const {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) doc[key] = value;
    return doc.dump(2) + "\n";
}

bool SettingsStore::ReportFailures() {
    bool ok = true;
    for (const std::string& error : writer_->TakeErrors()) {
        Log::Error("settings store: progress not saved: " + error);
        ok = false;
    }
    if (!ok) trouble_ = kNotSaved;
    return ok;
}

void SettingsStore::EndMoment() {
    if (!writer_) return;
    if (unsaved_ && batchDepth_ == 0) {
        unsaved_ = false;
        writer_->Submit(Text());
    }
    ReportFailures();
}

bool SettingsStore::Flush() {
    if (!writer_) return true;
    const bool submitted = unsaved_ && batchDepth_ == 0;
    if (submitted) {
        unsaved_ = false;
        writer_->Submit(Text());
    }
    writer_->Wait();
    const bool ok = ReportFailures();
    if (ok && submitted) trouble_.clear();
    return ok;
}

bool SettingsStore::Save() {
    unsaved_ = false;
    if (file_.empty()) return true;
    if (writer_) {
        writer_->Submit(Text());
        writer_->Wait();
        const bool ok = ReportFailures();
        if (ok) trouble_.clear();
        return ok;
    }
    std::string error;
    if (!AtomicFile::Replace(file_, Text(), &error)) {
        Log::Error("settings store: progress not saved: " + error);
        trouble_ = kNotSaved;
        return false;
    }
    trouble_.clear();
    return true;
}

}  // namespace Quillway::Platform
