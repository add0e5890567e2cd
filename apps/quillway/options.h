#pragma once
#include <optional>
#include <string>

namespace Quillway::App {

// The game's command line. Everything is optional; without flags the game opens a window.
struct Options {
    bool help = false;
    bool headless = false;
    bool validate = false;
    bool start = false;
    bool autoplay = false;
    bool cycle = false;  // autoplay every level of the cycle once
    bool profile = false;
    bool verbose = false;  // information lines on the console too
    int frames = -1;       // headless: frames to run (-1: until the run ends by itself)
    int levels = -1;       // autoplay: levels to play
    int speed = 1;         // window autoplay: game seconds per real second
    unsigned long long seed = 1;
    std::string scene;  // start this scene instead of the boot scene
    std::string dataDir;
    std::string contentDir;
    std::string inputScript;
    std::string screenshotsDir;
    std::string screenshotFile;
    std::string audioOut;  // WAV file of the run's mixed sound
    // Designer and bug-report tools: recording, replay checks, live reload.
    std::string recordFile;  // --record: write the session's input script here
    bool stateHash = false;  // --state-hash: print "state hash <hex>" at exit
    bool watch = false;      // --watch: reload the content folder when a file changes
    std::string editScript;  // --edit-script: apply the file's editor commands to --scene and save
    // Difficulty: seeded runs of a simulated player model per level (headless).
    std::string simulate;  // --simulate MODEL
    int runs = 1;          // --runs N

    // The scene a run starts with: the one asked for, else the boot scene.
    std::string FirstScene() const { return scene.empty() ? "Boot" : scene; }
};

// Parses argv; on a mistake returns nullopt and sets error to a message naming the flag.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* HelpText();

}  // namespace Quillway::App
