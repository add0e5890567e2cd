#!/usr/bin/env bash
# The include check passes on the tree and fails, naming the place, on each broken fixture.
set -uo pipefail
cd "$(dirname "$0")/.."
fail=0
expect() {  # case, text the failure must contain
  out=$(./scripts/check-layers --table "tests/layering/$1/layers.md" --src "tests/layering/$1/src" 2>&1)
  if [ $? -eq 0 ] || [[ "$out" != *"$2"* ]]; then echo "fixture $1: expected a failure saying '$2', got: $out"; fail=1; fi
}
./scripts/check-layers || fail=1
expect upward "tests/layering/upward/src/core/timers.h:3: core may not include level/root.h"
expect ring "has a ring: a -> b -> c -> a"
expect unlisted "tests/layering/unlisted/src/extra: a folder without a row"
exit $fail
