/*
 * Finds changed content by comparing file times and sizes with the previous look, and asks the
 * engine to reload the paths that differ. EndFrame limits how often the tree is walked, while a
 * direct Poll() looks at once and restarts the interval.
 */
#include "platform/engine/content_watcher.h"

namespace Quillway::Platform {

namespace fs = std::filesystem;

// The first scan is the baseline, so files already present are not reported as new.
ContentWatcher::ContentWatcher(Engine& engine) : engine_(engine), lastPoll_(std::chrono::steady_clock::now()) {
    seen_ = Scan();
}

std::map<std::string, ContentWatcher::Stamp> ContentWatcher::Scan() const {
    std::map<std::string, Stamp> out;
    const fs::path& root = engine_.Config().contentRoot;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        Stamp s{it->last_write_time(e), it->file_size(e)};
        if (e) continue;  // gone between the listing and the look: the next look sees it gone
        out[fs::relative(it->path(), root, e).generic_string()] = s;
    }
    return out;
}

std::vector<std::string> ContentWatcher::Poll() {
    lastPoll_ = std::chrono::steady_clock::now();
    std::map<std::string, Stamp> now = Scan();
    std::vector<std::string> changed;
    for (auto& [path, stamp] : now)
        if (auto it = seen_.find(path); it == seen_.end() || !(it->second == stamp)) changed.push_back(path);
    // Adds the removed files; the loop above covers only present ones, so no path appears twice.
    for (auto& [path, stamp] : seen_)
        if (!now.count(path)) changed.push_back(path);
    seen_ = std::move(now);
    std::sort(changed.begin(), changed.end());
    if (!changed.empty()) engine_.RequestContentReload(changed);
    return changed;
}

void ContentWatcher::EndFrame(Engine&) {
    // Measured on the steady clock, so paused game time does not hold polling back.
    if (std::chrono::steady_clock::now() - lastPoll_ >= kPollInterval) Poll();
}

}  // namespace Quillway::Platform
