#include "platform/engine/content_watcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/content/content_database.h"

namespace Quillway::Platform {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// A file's modification time in nanoseconds and its size.
std::pair<int64_t, uint64_t> TimeAndSize(const struct stat& st) {
    return {static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<uint64_t>(st.st_size)};
}
}  // namespace

ContentWatcher::ContentWatcher(Engine& engine) : engine_(engine) {
    BeginScan();
    ContinueScan(SIZE_MAX);
    seen_ = EndScan();
}

void ContentWatcher::BeginScan() {
    listing_.clear();
    listing_.reserve(seen_.size() + 16);
    busy_ = {};
    std::error_code ec;
    walk_.emplace(engine_.Config().contentRoot, fs::directory_options::skip_permission_denied, ec);
    walkFailed_ = static_cast<bool>(ec);
}

bool ContentWatcher::ContinueScan(size_t files) {
    const Clock::time_point start = Clock::now();
    const std::string& root = engine_.Config().contentRoot.native();
    const size_t prefix = root.size() + (root.ends_with('/') ? 0 : 1);
    fs::recursive_directory_iterator& it = *walk_;
    std::error_code ec;
    for (size_t n = 0; !walkFailed_ && it != fs::recursive_directory_iterator() && n < files; it.increment(ec)) {
        if (ec) break;
        std::error_code e;
        // The listing knows each entry's type; one stat gives a file's time and size.
        if (!it->is_regular_file(e)) continue;
        ++n;
        const std::string& path = it->path().native();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;  // gone since the listing: the next look sees it gone
        const auto [time, size] = TimeAndSize(st);
        listing_.emplace_back(path.substr(prefix), Stamp{time, size});
    }
    if (ec) walkFailed_ = true;
    busy_ += Clock::now() - start;
    return walkFailed_ || it == fs::recursive_directory_iterator();
}

// A JSON file parses as a whole (only what changed is read, so this costs little).
bool ContentWatcher::Whole(const std::string& relative) const {
    if (fs::path(relative).extension() != ".json") return true;
    std::ifstream in(engine_.Config().contentRoot / relative, std::ios::binary);
    if (!in) return true;  // the engine says why it cannot be read
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text.size() > ContentDatabase::kMaxFileBytes || nlohmann::json::accept(text);
}

std::vector<std::string> ContentWatcher::Poll() {
    BeginScan();
    ContinueScan(SIZE_MAX);
    return FinishScan();
}

ContentWatcher::Listing ContentWatcher::EndScan() {
    walk_.reset();
    lastPoll_ = Clock::now();
    lastScan_ = busy_;
    interval_ = std::max<Clock::duration>(kPollInterval, lastScan_ * kScanShare);
    Listing found = std::move(listing_);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

std::vector<std::string> ContentWatcher::FinishScan() {
    Listing found = EndScan();
    const Clock::time_point now = lastPoll_;
    // A folder that could not be walked to its end says nothing about what was removed.
    if (walkFailed_) return {};
    // Both listings are sorted: one merge finds what was added, changed and removed.
    std::vector<std::string> changed;
    auto a = seen_.begin(), b = found.begin();
    while (a != seen_.end() || b != found.end()) {
        if (b == found.end() || (a != seen_.end() && a->first < b->first)) {
            changed.push_back((a++)->first);
        } else if (a == seen_.end() || b->first < a->first) {
            changed.push_back((b++)->first);
        } else {
            if (!(a->second == b->second)) changed.push_back(b->first);
            ++a, ++b;
        }
    }
    for (auto& [path, held] : held_)
        if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
    seen_ = std::move(found);
    std::vector<std::string> ready;
    for (const std::string& path : changed) {
        auto at = std::lower_bound(seen_.begin(), seen_.end(), path,
                                   [](const auto& entry, const std::string& p) { return entry.first < p; });
        const bool present = at != seen_.end() && at->first == path;
        if (!present || Whole(path)) {
            held_.erase(path);
            if (present)
                handed_[path] = {at->second, false};
            else
                handed_.erase(path);
            ready.push_back(path);
            continue;
        }
        // Not whole: a save caught half-written waits until it stops changing.
        auto [held, added] = held_.try_emplace(path, Held{at->second, now});
        if (!added && !(held->second.stamp == at->second)) held->second = {at->second, now};
        if (!added && now - held->second.since >= kSettle) {
            held_.erase(held);
            handed_[path] = {at->second, true};
            ready.push_back(path);
        }
    }
    std::sort(ready.begin(), ready.end());
    if (!ready.empty()) engine_.RequestContentReload(ready);
    return ready;
}

std::optional<ContentWatcher::Stamp> ContentWatcher::StampOf(const std::string& relative) const {
    struct stat st {};
    if (::stat((engine_.Config().contentRoot / relative).c_str(), &st) != 0) return std::nullopt;
    const auto [time, size] = TimeAndSize(st);
    return Stamp{time, size};
}

bool ContentWatcher::RetryRefusedReload(const std::vector<std::string>& files) {
    bool retry = false;
    for (const std::string& path : files) {
        const std::optional<Stamp> stamp = StampOf(path);
        auto handed = handed_.find(path);
        if (!stamp || handed == handed_.end()) continue;
        // The same bytes as handed on: broken for good after the settle, or whole and refused
        // for what they say. Anything else is a newer save, or this one still being written.
        if (handed->second.stamp == *stamp && (handed->second.settled || Whole(path))) continue;
        held_[path] = {*stamp, Clock::now()};
        retry = true;
    }
    return retry;
}

void ContentWatcher::EndFrame(Engine&) {
    if (!walk_) {
        if (Clock::now() - lastPoll_ < interval_) return;
        BeginScan();
    }
    if (ContinueScan(kSliceFiles)) FinishScan();
}

}  // namespace Quillway::Platform
