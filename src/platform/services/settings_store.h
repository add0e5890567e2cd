#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

// The persistent key-to-integer store that carries the player's progress between launches.
// An absent key reads as 0.
//
// Stored as one small JSON object ("settings.json" in the engine's data folder, key to integer).
// Every change is written through at once, atomically (see AtomicFile): progress survives a
// crash, and a process killed in the middle of a write leaves the old store or the new one.
// A damaged file (over kMaxFileBytes, unreadable, not JSON, not an object, a value that is not a
// 32-bit integer) is reported with a warning naming it and kept aside as
// "settings.json.damaged-<UTC time>", never overwritten; the store starts empty, or, when only
// some values are bad, with the other keys. A folder in the file's place is kept aside the same
// way. An entry that is not a regular file of the data folder (a link out of it, a FIFO, a
// device) is never read. When the file cannot be written
// the store keeps working in memory and logs an error per failed write. Keys are only ever data
// inside the file, never file names. Main thread only.
class SettingsStore : public EngineService {
public:
    static constexpr const char* kFileName = "settings.json";
    // A store of integers is far smaller; a larger entry is refused unread.
    static constexpr size_t kMaxFileBytes = 4u << 20;

    explicit SettingsStore(Engine& engine);
    // A store on a file of one's own choosing (tools, tests); an empty path keeps it in memory.
    explicit SettingsStore(std::filesystem::path file);

    int GetInt(const std::string& key) const;
    // Writes through when the value changes. An empty key, or one that is not UTF-8 text, is
    // refused with an error.
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    // Wipes every key, on disk too.
    void DeleteAll();
    // Writes the store now (changes are written through anyway). False when the write failed.
    bool Save();

    // Changes made while a batch lives are written once, when the outermost batch ends: keys set
    // together land on disk together (old store or new one, as for any write), for one write
    // instead of one each. A batch with no change writes nothing.
    class Batch {
    public:
        explicit Batch(SettingsStore& store) : store_(store) { ++store_.batchDepth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

    // One short line for the player while progress is not being kept (empty while it is): the data
    // folder cannot be made, the last write failed, or the storage behind the folder reported
    // trouble (the page's browser storage). A write that succeeds clears the store's own line.
    const std::string& Trouble() const { return reported_.empty() ? trouble_ : reported_; }
    // Trouble seen outside the store; an empty line clears it.
    void ReportTrouble(std::string line) { reported_ = std::move(line); }

    const std::map<std::string, int>& Values() const { return values_; }
    const std::filesystem::path& File() const { return file_; }
    // Where the last damaged file was moved to; empty when none was found.
    const std::filesystem::path& DamagedBackup() const { return damagedBackup_; }

private:
    void Load();
    void SetAside(const std::string& reason, size_t kept = 0);
    void Changed();  // writes through, or later when a batch is open

    std::filesystem::path file_;
    std::filesystem::path damagedBackup_;
    std::string trouble_, reported_;
    std::map<std::string, int> values_;
    int batchDepth_ = 0;
    bool unsaved_ = false;  // changed during the open batch
};

}  // namespace Quillway::Platform
