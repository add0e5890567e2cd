#pragma once
#include <gtest/gtest.h>

// What a test needs that the wasm build under node (web/node_tests.cmake) lacks: such a test is
// skipped there, with the reason, and runs everywhere else.
#ifdef __EMSCRIPTEN__
#define QW_SKIP_WITHOUT_CHILD_PROCESSES() \
    GTEST_SKIP() << "starts the built game as a child process; the wasm build has no processes"
// GoogleTest captures a stream by dup() of its descriptor, which fails for stdout and stderr on
// node's raw file system (emscripten 3.1.6): the stream would stay redirected.
#define QW_SKIP_WITHOUT_STREAM_CAPTURE() \
    GTEST_SKIP() << "captures stdout and stderr, which needs dup() of them; the wasm build under node has none"
#else
#define QW_SKIP_WITHOUT_CHILD_PROCESSES() static_cast<void>(0)
#define QW_SKIP_WITHOUT_STREAM_CAPTURE() static_cast<void>(0)
#endif
