#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/atomic_file_writer.h"

namespace Quillway::Platform {

// The persistent key-to-integer store that carries the player's progress between launches.
// An absent key reads as 0.
//
// Stored as one small JSON object ("settings.json" in the engine's data folder, key to integer).
// Every write is atomic (see AtomicFile): a process killed in the middle of a write leaves the
// old store or the new one. A store on a file of one's own writes every change through at once,
// so progress survives a crash right after it. The engine's store (Writes::PerMoment) writes the
// changes of one frame as one write at the frame's end, on a writer thread (AtomicFileWriter), so
// the frame never waits on the disk; it waits for the disk only when the window is hidden, at
// Save and Flush, and when the store ends (at exit).
// A damaged file (over kMaxFileBytes, unreadable, not JSON, not an object, a value that is not a
// 32-bit integer) is reported with a warning naming it and kept aside as
// "settings.json.damaged-<UTC time>", never overwritten; the store starts empty, or, when only
// some values are bad, with the other keys. A folder in the file's place is kept aside the same
// way. An entry that is not a regular file of the data folder (a link out of it, a FIFO, a device)
// is never read. When the file cannot be written the store keeps working in memory and logs an
// error per failed write (for the engine's store, at the end of the frame after it failed). Keys
// are only ever data inside the file, never file names. Main thread only.
class SettingsStore : public EngineService {
public:
    enum class Writes { Through, PerMoment };

    static constexpr const char* kFileName = "settings.json";
    // A store of integers is far smaller; a larger entry is refused unread.
    static constexpr size_t kMaxFileBytes = 4u << 20;

    explicit SettingsStore(Engine& engine);
    // A store on a file of one's own choosing (tools, tests); an empty path keeps it in memory.
    explicit SettingsStore(std::filesystem::path file, Writes writes = Writes::Through);
    ~SettingsStore() override;

    int GetInt(const std::string& key) const;
    // Writes through when the value changes. An empty key, or one that is not UTF-8 text, is
    // refused with an error.
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    // Wipes every key, on disk too.
    void DeleteAll();
    // Writes the store now and waits for the disk. False when a write failed since the last
    // Save or Flush.
    bool Save();
    // Hands the changes of the moment now ending to the writer as one write (PerMoment; the
    // engine calls it at the end of every frame) and reports the writes that failed since.
    void EndMoment();
    // Waits until every change made so far is on disk. False as for Save.
    bool Flush();
    void EndFrame(Engine&) override { EndMoment(); }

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
    void Changed();  // writes through, or later when a batch is open or per moment
    std::string Text() const;
    bool ReportFailures();  // logs each failed write of the writer; false when there was one
    void OnShown(bool shown);

    std::filesystem::path file_;
    Engine* engine_ = nullptr;                  // whose lifecycle the store listens to
    std::unique_ptr<AtomicFileWriter> writer_;  // PerMoment only
    std::filesystem::path damagedBackup_;
    std::string trouble_, reported_;
    std::map<std::string, int> values_;
    int batchDepth_ = 0;
    bool unsaved_ = false;  // changed since the last write (during the open batch, or this moment)
};

}  // namespace Quillway::Platform
