#!/usr/bin/env bash
# Every C++ file is formatted as .clang-format says.
exec "$(dirname "$0")/../scripts/format" --check
