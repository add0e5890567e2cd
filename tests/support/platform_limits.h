#pragma once
#include <gtest/gtest.h>

// What a test needs that the wasm build under node (web/node_tests.cmake) lacks: such a test is
// skipped there, with the reason, and runs everywhere else.
#ifdef __EMSCRIPTEN__
#define QW_SKIP_IN_WASM(reason) GTEST_SKIP() << "skipped in the wasm build: " << reason
#else
#define QW_SKIP_IN_WASM(reason) static_cast<void>(0)
#endif

#define QW_SKIP_WITHOUT_CHILD_PROCESSES() QW_SKIP_IN_WASM("it starts a built program as a child process")
#define QW_SKIP_WITHOUT_FORK() QW_SKIP_IN_WASM("it forks, and a page has one process")
#define QW_SKIP_WITHOUT_GL() QW_SKIP_IN_WASM("it draws, and node has no GL context")
// The browser build runs the navigation build inline where the desktop uses a worker thread.
#define QW_SKIP_WITHOUT_WORKER_THREADS() QW_SKIP_IN_WASM("it holds the worker thread, which the web build has not")
// GoogleTest captures a stream by dup() of its descriptor, which fails for stdout and stderr on
// node's raw file system (emscripten 3.1.6), and the stream would stay redirected.
#define QW_SKIP_WITHOUT_STREAM_CAPTURE() QW_SKIP_IN_WASM("it captures stdout and stderr, which needs dup() of them")
// Node's file system makes FIFOs that are plain files, shows the host's /proc as files and has no
// file size limit: what an output file is refused for, or fails on, is not there.
#define QW_SKIP_WITHOUT_KERNEL_FILES() QW_SKIP_IN_WASM("it needs the kernel's FIFOs, /proc and file size limit")
