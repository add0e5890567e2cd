#!/usr/bin/env bash
# The level editor's commands run from a script on a copy of the shipped content: an edited file
# differs from the shipped one in exactly the edited values, undoing them gives the shipped bytes
# back, a file saved unedited keeps every byte whatever its layout, a refused edit writes nothing
# and says what --validate says, and bad script lines end with their line number, never a crash.
# Usage: tests/edit_script.sh BUILD_DIR
cd "$(dirname "$0")/.."
game="$1/apps/quillway"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
fresh() { rm -rf "$work/content" && cp -r content "$work/content"; }
edit() {  # edit SCENE SCRIPT-TEXT: runs it, output in $out, exit code in $rc
  printf '%s\n' "$2" >"$work/script.txt"
  out=$("$game" --content-dir "$work/content" --scene "$1" --edit-script "$work/script.txt" 2>"$work/err")
  rc=$?
  err=$(cat "$work/err")
}
changes() {  # changes FILE SHIPPED LINES PYTHON: FILE is SHIPPED with PYTHON applied to its JSON `j`,
  # differing in LINES lines and no others
  python3 - "$@" <<'PY'
import json, sys
edited, shipped = (open(p).read() for p in sys.argv[1:3])
j = json.loads(shipped)
exec(sys.argv[4])
changed = [(a, b) for a, b in zip(shipped.splitlines(), edited.splitlines()) if a != b]
if json.loads(edited) != j or len(changed) != int(sys.argv[3]) or len(edited.splitlines()) != len(shipped.splitlines()):
    print(sys.argv[1] + ": unexpected changes", changed)
    sys.exit(1)
PY
}
same() {  # same FILE EXPECTED-FILE WHAT
  cmp -s "$1" "$2" || { echo "$3: unexpected bytes:"; diff "$2" "$1" | head -20; fail=1; }
}

# A scene: one object moved, one field set; the diff is those two values, and the level loads.
fresh
edit Level1 $'# the boulder and the win pause\nselect Boulder\nmove 1.5 0 6\nselect 2\nset LevelManager _timeWaitWin 2'
[ $rc -eq 0 ] || { echo "scene edit failed: $out"; fail=1; }
[ "$(grep -c '' <<<"$out")" == 5 ] || { echo "scene edit: not one line per command and one saved: $out"; fail=1; }
sed -e '/"Boulder"/s/"position": \[0, 0, 6\]/"position": [1.5, 0, 6]/' -e 's/"_timeWaitWin": 1.5,/"_timeWaitWin": 2,/' \
  content/scenes/Level1.json >"$work/expected.json"
same "$work/content/scenes/Level1.json" "$work/expected.json" "scene edit"
[ "$(stat -c %a "$work/content/scenes/Level1.json")" == "$(stat -c %a content/scenes/Level1.json)" ] ||
  { echo "the saved file's access changed: $(stat -c %a "$work/content/scenes/Level1.json")"; fail=1; }
loaded=$("$game" --headless --content-dir "$work/content" --scene Level1 --frames 5 --data-dir "$work/data" 2>&1) ||
  { echo "the edited level does not load: $loaded"; fail=1; }
edit Level1 $'select 205\nmove 0 0 6\nselect LevelManager\nset LevelManager _timeWaitWin 1.5'
same "$work/content/scenes/Level1.json" content/scenes/Level1.json "scene edit put back"

# Undoing both edits before saving gives the shipped bytes.
fresh
edit Level1 $'select Boulder\nmove 1.5 0 6\nselect 2\nset LevelManager _timeWaitWin 2\nundo\nundo\nsave'
[ $rc -eq 0 ] || { echo "undo script failed: $out"; fail=1; }
same "$work/content/scenes/Level1.json" content/scenes/Level1.json "undo both"
edit Level1 $'select Boulder\nmove 1.5 0 6\nundo\nredo'
grep -q '"position": \[1.5, 0, 6\]' "$work/content/scenes/Level1.json" || { echo "redo was not saved: $out"; fail=1; }

# A part of a template copy is saved as an override in the scene; the template stays as shipped.
fresh
edit Level1 $'select Canvas/PanelMenu\nset active false'
[ $rc -eq 0 ] || { echo "override edit failed: $out"; fail=1; }
sed 's|"template": "templates/ui/level_canvas"}|"template": "templates/ui/level_canvas", "overrides": {"PanelMenu": {"active": false}}}|' \
  content/scenes/Level1.json >"$work/expected.json"
same "$work/content/scenes/Level1.json" "$work/expected.json" "override edit"
same "$work/content/templates/ui/level_canvas.json" content/templates/ui/level_canvas.json "override edit's template"

# The template and a sound recipe, laid out unlike the scenes: unedited saves keep every byte, an
# edit changes its value alone.
fresh
edit Level1 $'open templates/ui/level_canvas\nsave\nopen sounds/CarEngine\nsave\nopen Config/CarData\nsave'
[ $rc -eq 0 ] || { echo "unedited saves failed: $out"; fail=1; }
for f in templates/ui/level_canvas.json sounds/CarEngine.json Config/CarData.json; do
  same "$work/content/$f" "content/$f" "$f saved unedited"
done
edit Level1 $'open templates/ui/level_canvas\nselect 10\nset active false\nopen sounds/CarEngine\nset volume 0.1\nset layers/1/gain 0.25'
[ $rc -eq 0 ] || { echo "template and recipe edits failed: $out"; fail=1; }
changes "$work/content/templates/ui/level_canvas.json" content/templates/ui/level_canvas.json 1 \
  'j["objects"][[o.get("id") for o in j["objects"]].index(10)]["active"] = False' || fail=1
changes "$work/content/sounds/CarEngine.json" content/sounds/CarEngine.json 2 \
  'j["fields"]["volume"] = 0.1; j["fields"]["layers"][1]["gain"] = 0.25' || fail=1

# An object added from the catalogue goes at the end of the objects, one line like its neighbours.
fresh
tool="$1/apps/asset_tool"
"$tool" --content-dir "$work/content" templates | grep -qx 'templates/level/crate' ||
  { echo "asset_tool templates does not list templates/level/crate"; fail=1; }
# The catalogue that list prints ends with the same templates, in a section of their own.
[ "$("$tool" --content-dir "$work/content" list | sed '1,/^templates:$/d; s/^    //')" = \
  "$("$tool" --content-dir "$work/content" templates)" ] ||
  { echo "asset_tool list does not end with the templates that asset_tool templates prints"; fail=1; }
edit Level1 $'add templates/level/crate Crate2\nmove 2 0 9'
last=$(grep -o '"id": [0-9]*' content/scenes/Level1.json | grep -o '[0-9]*' | sort -n | tail -1)
sed '$d' content/scenes/Level1.json | sed '$s/$/,/' >"$work/expected.json"
printf '  {"id": %d, "name": "Crate2", "template": "templates/level/crate", "position": [2, 0, 9]}\n%s\n' \
  $((last + 1)) "$(tail -1 content/scenes/Level1.json)" >>"$work/expected.json"
same "$work/content/scenes/Level1.json" "$work/expected.json" "add"

# A template's edit that would break a scene's override of it is refused with the scene's problem.
fresh
edit Level1 $'select Canvas/PanelMenu\nset active false'
edit Level1 $'open templates/ui/level_canvas\nselect Canvas/PanelMenu\nset name "MenuPanel"'
[ $rc -eq 1 ] && [[ "$err" == *"script.txt:3: refused: scenes/Level1.json: /objects/"* ]] ||
  { echo "a template edit that breaks a scene: exit code $rc: $err"; fail=1; }
same "$work/content/templates/ui/level_canvas.json" content/templates/ui/level_canvas.json "template edit refused"

# A refused edit: nothing written, even what came before it, with --validate's own message.
fresh
edit Level1 $'select Boulder\nmove 1 0 1\nset layer 40'
[ $rc -eq 1 ] || { echo "refused edit: exit code $rc: $out"; fail=1; }
same "$work/content/scenes/Level1.json" content/scenes/Level1.json "refused edit"
sed -i '/"Boulder"/s/"scale"/"layer": 40, "scale"/' "$work/content/scenes/Level1.json"
problem=$("$game" --validate --content-dir "$work/content" | grep '^scenes/Level1.json:')
[ -n "$problem" ] && [[ "$err" == *"script.txt:3: refused: $problem" ]] ||
  { echo "refused edit: '$err' does not end in --validate's '$problem'"; fail=1; }

# Bad lines: each refused with its line number (after one good line), the file untouched.
fresh
deep=$(printf '[%.0s' $(seq 1 5000))
while IFS= read -r bad; do
  edit Level1 $'select 2\n'"$bad"
  if [ $rc -ne 1 ] || [[ "$err" != *"script.txt:2: "* ]]; then
    echo "bad line '${bad:0:80}': exit code $rc: $err"
    fail=1
  fi
done <<EOF2
frobnicate
move 1 2
move 1 2 three
move 1 2 3 4
turn
set
set LevelManager
set LevelManager _timeWaitWin
set LevelManager _timeWaitWin [1,
set LevelManager _timeWaitWin $deep
set Platform.Light intensity 2
set layer "seven"
select "Main Camera
select 999999
select Boulder/NoSuchChild
select Canvas/NoSuchPanel
select ---
open ../outside
open sounds/NoSuchSound
add templates/level/no_such_thing
add Config/CarData
undo
redo
EOF2
for bytes in 'select \0' 'add templates/level/crate \xff\xfe'; do
  printf "select 2\n$bytes\n" >"$work/script.txt"
  out=$("$game" --content-dir "$work/content" --scene Level1 --edit-script "$work/script.txt" 2>&1)
  [ $? -eq 1 ] && [[ "$out" == *"script.txt:2: "* ]] || { echo "the bytes '$bytes': $out"; fail=1; }
done
same "$work/content/scenes/Level1.json" content/scenes/Level1.json "bad lines"
out=$("$game" --content-dir "$work/content" --edit-script "$work/script.txt" 2>&1)
[ $? -eq 2 ] && [[ "$out" == *"--edit-script needs --scene"* ]] || { echo "no --scene: $out"; fail=1; }
out=$("$game" --content-dir "$work/content" --scene Level1 --edit-script "$work" 2>&1)
[ $? -eq 2 ] || { echo "a folder as the script: $out"; fail=1; }

[ $fail -eq 0 ] && echo "edit scripts: ok"
exit $fail
