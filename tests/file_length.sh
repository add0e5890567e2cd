#!/usr/bin/env bash
# No source file of src/ passes 700 lines: a longer one is split along its jobs (docs/conventions.md).
cd "$(dirname "$0")/.."
long=$(find src -name '*.cpp' -o -name '*.h' | sort | xargs wc -l | awk '$2 != "total" && $1 > 700 {print "  " $2 ": " $1 " lines"}')
[ -z "$long" ] && exit 0
echo "files over 700 lines (split them along their jobs):"
echo "$long"
exit 1
