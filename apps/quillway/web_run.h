#pragma once
#include <memory>

#include "options.h"
#include "platform/engine/engine.h"

namespace Quillway::App {

// Plays the game in a web page: the browser's animation callback runs one engine frame each time
// (nothing blocks the page). Like RunWindow, with the real frame time; with options.autoplay,
// like the headless autoplay, one fixed 1/60 s frame per callback, drawn. Takes the engine, which
// lives as long as the page; returns at once (0), or 1 when no window could be opened.
int RunWeb(std::unique_ptr<Platform::Engine> engine, const Options& options);

}  // namespace Quillway::App
