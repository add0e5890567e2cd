#!/usr/bin/env bash
# A recorded headless autoplay of Level1 replays to the same state hash from a fresh store; the
# same recording over content with one value changed warns once and ends elsewhere; a hand-written
# script of the old format still plays. Usage: tests/record_replay.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.."
game="$1/apps/quillway"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
hash_of() { grep -o '^state hash [0-9a-f]*$' <<<"$1"; }

recorded=$("$game" --headless --autoplay --scene Level1 --data-dir "$work/data" --record "$work/level1.txt" --state-hash 2>&1)
[ $? -eq 0 ] || { echo "recording failed: $recorded"; exit 1; }
head -1 "$work/level1.txt" | grep -qx 'version 2' || { echo "no version line in the recording"; fail=1; }
grep -q '^store {' "$work/level1.txt" || { echo "no store line in the recording"; fail=1; }

replayed=$("$game" --headless --input-script "$work/level1.txt" --state-hash 2>&1)
if [ -z "$(hash_of "$recorded")" ] || [ "$(hash_of "$recorded")" != "$(hash_of "$replayed")" ]; then
  echo "the replay ends elsewhere: recorded '$(hash_of "$recorded")', replayed '$(hash_of "$replayed")'"
  fail=1
fi
[[ "$replayed" != *"recorded on other content"* ]] || { echo "a warning on the same content: $replayed"; fail=1; }

cp -r content "$work/content"
sed -i 's/"movementSpeedMax": 3.0,/"movementSpeedMax": 4.0,/' "$work/content/Config/CharacterData.json"
changed=$("$game" --headless --input-script "$work/level1.txt" --content-dir "$work/content" --state-hash 2>&1)
if [ "$(grep -c 'recorded on other content' <<<"$changed")" != 1 ]; then
  echo "changed content: expected one warning, got: $changed"
  fail=1
fi
if [ -z "$(hash_of "$changed")" ] || [ "$(hash_of "$changed")" == "$(hash_of "$recorded")" ]; then
  echo "changed content: the state hash did not change ('$(hash_of "$changed")')"
  fail=1
fi

printf 'frame 5 press 270 220\nframe 8 release\n' >"$work/old.txt"
old=$("$game" --headless --scene Level1 --input-script "$work/old.txt" --frames 30 --data-dir "$work/old" --state-hash 2>&1)
[[ $? -eq 0 && "$old" == *"ran 30 frames"* && -n "$(hash_of "$old")" ]] || { echo "an old script did not play: $old"; fail=1; }
exit $fail
