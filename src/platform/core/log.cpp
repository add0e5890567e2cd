/*
 * Writes each log line to the console, if its settings let it through, and then calls the sinks in
 * turn before returning. Settings and sinks share one state object built on first use, so logging
 * already works while other files' globals are being constructed. A capture is a sink tied to an
 * object's lifetime, which also borrows the console setting.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Quillway::Platform {

namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int next = 1;
    bool console = true;
    bool verbose = AskedByEnvironment();
    static bool AskedByEnvironment() {
        const char* v = std::getenv("QUILLWAY_LOG");
        return v && std::strcmp(v, "info") == 0;
    }
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (s.console && (s.verbose || level != LogLevel::Info)) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        // The view need not end in a null, so its length goes in as the precision, which printf
        // expects as an int.
        std::fprintf(out, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
        std::fflush(out);
    }
    // Sinks may remove themselves while called.
    auto sinks = s.sinks;
    // Sinks run in the order they were added; one added during this loop first sees the next line.
    for (auto& [id, sink] : sinks) sink(level, message);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    s.sinks[s.next] = std::move(sink);
    return s.next++;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetConsole(bool on) { State().console = on; }
void Log::SetVerbose(bool on) { State().verbose = on; }
bool Log::Verbose() { return State().verbose; }

// Overlapping captures must end in reverse order, since each puts back the console setting it
// found.
LogCapture::LogCapture(bool quietConsole) : restoreConsole_(State().console) {
    if (quietConsole) Log::SetConsole(false);
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
    Log::SetConsole(restoreConsole_);
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace Quillway::Platform
