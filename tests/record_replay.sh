#!/usr/bin/env bash
# A recorded headless autoplay of Level1 replays to the same state hash from a fresh store; the
# same recording over content with one value changed warns once and ends elsewhere; a recording
# cut short or changed says so and exits 1; a hand-written script of the old format still plays.
# Usage: tests/record_replay.sh BUILD_DIR
cd "$(dirname "$0")/.."
game="$1/apps/quillway"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
hash_of() { grep -o '^state hash [0-9a-f]*$' <<<"$1"; }

recorded=$("$game" --headless --autoplay --scene Level1 --data-dir "$work/data" --record "$work/level1.txt" --state-hash 2>&1)
[ $? -eq 0 ] || { echo "recording failed: $recorded"; exit 1; }
head -1 "$work/level1.txt" | grep -qx 'version 3' || { echo "no version line in the recording"; fail=1; }
grep -q '^store {' "$work/level1.txt" || { echo "no store line in the recording"; fail=1; }
want=$(hash_of "$recorded" | cut -d' ' -f3)
[ -n "$want" ] && [ "$(tail -1 "$work/level1.txt")" == "hash $want" ] ||
  { echo "the recording does not close with its state hash: $(tail -1 "$work/level1.txt")"; fail=1; }

replayed=$("$game" --headless --input-script "$work/level1.txt" --state-hash 2>&1)
[ $? -eq 0 ] || { echo "the replay failed: $replayed"; fail=1; }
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
[[ "$changed" == *"went another way than the recording"* ]] || { echo "changed content: no word of it: $changed"; fail=1; }

# A replay that ends elsewhere than its recording says so with both hashes and exits 1; one cut
# short before its closing hash says that. A recording from before the hash (version 2) plays as
# it did. An end beyond what a run counts is an error naming the line, not a replay forever.
differs="went another way than the recording: it ended in state hash [0-9a-f]{16}, the recording in state hash $want"
while IFS='|' read -r name edit rc message; do
  sed "$edit" "$work/level1.txt" >"$work/$name.txt"
  cmp -s "$work/level1.txt" "$work/$name.txt" && { echo "$name: the edit '$edit' changed nothing"; fail=1; }
  out=$(timeout 300 "$game" --headless --input-script "$work/$name.txt" 2>&1)
  got=$?
  if [ "$got" != "$rc" ] || ! grep -qE "$message" <<<"$out"; then
    echo "$name: expected status $rc and '$message', got status $got: $out"
    fail=1
  fi
done <<TABLE
truncated|500,\$d|1|^quillway: the recording '$work/truncated.txt' was cut short: it has no closing state hash
edited|/^frame 3[0-4][0-9] move /d|1|^quillway: the replay of '$work/edited.txt' $differs
other-seed|s/^seed 1\$/seed 2/|1|$differs
other-level|s/^scene Level1\$/scene Level2/|1|$differs
version-2|s/^version 3\$/version 2/;/^hash /d|0|^ran [0-9]+ frames
end-3000000000|s/^end .*/end 3000000000/|2|end-3000000000.txt:[0-9]+: 'end' takes a frame count from 0 to 2147483647
end-int64|s/^end .*/end 9223372036854775807/|2|end-int64.txt:[0-9]+: 'end' takes a frame count from 0 to 2147483647
TABLE

printf 'frame 5 press 270 220\nframe 8 release\n' >"$work/old.txt"
old=$("$game" --headless --scene Level1 --input-script "$work/old.txt" --frames 30 --data-dir "$work/old" --state-hash 2>&1)
[[ $? -eq 0 && "$old" == *"ran 30 frames"* && -n "$(hash_of "$old")" ]] || { echo "an old script did not play: $old"; fail=1; }
exit $fail
