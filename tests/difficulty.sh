#!/usr/bin/env bash
# The shipped levels' difficulty as simulated players meet it: the win rates over the seeds the
# levels were tuned on (from 1) and over a second set disjoint from them (from 1001) must both lie
# in the target band of docs/designers/levels.md; each level outside it is named with its rates.
#   tests/difficulty.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.."
bin="${1:?usage: tests/difficulty.sh BUILD_DIR}/apps/quillway"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
fail=0
for seed in 1 1001; do
  scripts/level-report --check --seed "$seed" "$bin" || fail=1
done
exit $fail
