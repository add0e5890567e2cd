#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillway::Platform {

enum class LogLevel { Info, Warning, Error };

// The game's log: information, warning and error lines. Every line goes to every sink; tests and
// tools add sinks to capture them. The console (information on stdout, the rest on stderr) shows
// warnings and errors always and information lines only when asked: QUILLWAY_LOG=info in the
// environment, or SetVerbose (the game's --verbose).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Whether lines go to the console (on by default).
    static void SetConsole(bool on);
    // Whether the console shows information lines too (off unless QUILLWAY_LOG=info).
    static void SetVerbose(bool on);
    static bool Verbose();
    static const char* LevelName(LogLevel level);
};

// Collects log lines while alive; for tests and for the headless report.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool quietConsole = true);
    ~LogCapture();
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text, LogLevel level) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_;
    bool restoreConsole_;
};

}  // namespace Quillway::Platform
