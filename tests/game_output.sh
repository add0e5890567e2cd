#!/usr/bin/env bash
# What the game prints, run as a user runs it: headless autoplay prints only its level lines and
# the summary; information lines come with --verbose or QUILLWAY_LOG=info; --scene on a fresh store
# counts as level 1 and goes on to the next scene of the cycle; numbers out of range and files the
# game cannot write are errors that say why; autoplay in a window (under Xvfb) wins Level1 and
# prints the same lines.
#   tests/game_output.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.."
bin="${1:?usage: tests/game_output.sh BUILD_DIR}/apps/quillway"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
unset QUILLWAY_LOG
fail=0
problem() {
  echo "game_output: $1"
  fail=1
}
level_line='^level [0-9]+  [A-Za-z0-9_]+ +(won|lost: .+) +[0-9]+ frames +[0-9]+\.[0-9] s  allies seated [0-9]+  enemies killed [0-9]+  car health -?[0-9]+  route [0-9]+\.[0-9]  boss [0-9]+\.[0-9] s$'
# run NAME ARGS...: the game's stdout in $work/NAME.out, stderr in $work/NAME.err, status in $rc.
run() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err"
  rc=$?
}
show() { echo "--- stdout of $1:" && cat "$work/$1.out" && echo "--- stderr of $1:" && cat "$work/$1.err"; }
# expect_levels NAME SCENE...: stdout is one won level line per scene, numbered from 1, then the summary.
expect_levels() {
  local name=$1
  shift
  local n=$# i=0 line
  local lines=()
  mapfile -t lines <"$work/$name.out"
  if [ "$rc" -ne 0 ] || [ ${#lines[@]} -ne $((n + 1)) ]; then
    problem "$name: expected status 0 and $((n + 1)) lines, got status $rc and ${#lines[@]} lines" && show "$name"
    return
  fi
  for scene in "$@"; do
    line=${lines[$i]}
    i=$((i + 1))
    if ! [[ "$line" =~ $level_line ]] || ! [[ "$line" == "level $i  $scene "*"  won  "* ]]; then
      problem "$name: line $i is not a won level line of $scene: '$line'"
    fi
  done
  [ "${lines[$n]}" = "autoplay: $n of $n levels won" ] || problem "$name: the last line is not the summary: '${lines[$n]}'"
}

mapfile -t cycle < <(sed -n 's/.*"NameScene": *\[\([^]]*\)\].*/\1/p' content/flow/LevelLoader.json | tr -d '" ' | tr , '\n')
run cycle "$bin" --headless --autoplay --cycle --data-dir "$work/cycle"
expect_levels cycle "${cycle[@]}"

run scene "$bin" --headless --autoplay --scene Level3 --levels 2 --data-dir "$work/scene"
for i in "${!cycle[@]}"; do [ "${cycle[$i]}" = Level3 ] && after=${cycle[$(((i + 1) % ${#cycle[@]}))]}; done
expect_levels scene Level3 "$after"

# The specified log lines, word for word, once asked for; never without.
for how in verbose environment; do
  if [ $how = verbose ]; then
    run $how "$bin" --headless --autoplay --data-dir "$work/$how" --verbose
  else
    run $how env QUILLWAY_LOG=info "$bin" --headless --autoplay --data-dir "$work/$how"
  fi
  for text in "[info] Load Scene Number 0Level Number 1" "[info] Start" "[info] Win" "[info] Level Win"; do
    grep -qxF "$text" "$work/$how.out" || problem "$how: no line '$text'"
  done
  grep -v '^\[info\] ' "$work/$how.out" >"$work/$how.rest"
  mv "$work/$how.rest" "$work/$how.out"
  expect_levels $how Level1
done
grep -q '^\[info\]' "$work/cycle.out" && problem "information lines without --verbose"

# Numbers out of a flag's range are errors naming the flag and the value, never a wrapped count.
while IFS='|' read -r flag value message; do
  run range "$bin" --headless "$flag" "$value" --data-dir "$work/range"
  [ "$rc" = 2 ] && grep -qxF "quillway: $flag needs a whole number from $message, got '$value'" "$work/range.err" ||
    { problem "$flag $value: expected status 2 and the range $message" && show range; }
done <<TABLE
--frames|3000000000|0 to 2147483647
--levels|4294967297|1 to 2147483647
--speed|0|1 to 1000
--seed|-1|0 to 18446744073709551615
--seed|18446744073709551616|0 to 18446744073709551615
--runs|0|1 to 100000
TABLE

# --simulate: an unknown model is named with the known ones; runs spread over processes print one
# line per level, in the cycle's order whatever order they finish in, then the summary.
run model "$bin" --headless --simulate wizard --data-dir "$work/model"
[ "$rc" = 2 ] && grep -qxF "quillway: --simulate needs one of plain, novice, casual, expert, got 'wizard'" \
  "$work/model.err" || { problem "--simulate wizard: expected status 2 and the models" && show model; }
run simulate "$bin" --headless --simulate expert --runs 3 --cycle --data-dir "$work/simulate"
sim_line='^level [0-9]+  [A-Za-z0-9_]+ +expert  won [0-3] of 3  car health ([0-9]+\.[0-9]|-)  boss ([0-9]+\.[0-9] s|-)$'
mapfile -t sim <"$work/simulate.out"
if [ "$rc" -ne 0 ] || [ ${#sim[@]} -ne $((${#cycle[@]} + 1)) ]; then
  problem "simulate: expected status 0 and $((${#cycle[@]} + 1)) lines" && show simulate
else
  for i in "${!cycle[@]}"; do
    [[ "${sim[$i]}" =~ $sim_line ]] && [[ "${sim[$i]}" == "level $((i + 1))  ${cycle[$i]} "* ]] ||
      problem "simulate: line $((i + 1)) is '${sim[$i]}'"
  done
  [[ "${sim[-1]}" =~ ^simulate\ expert:\ [0-9]+\ of\ $((3 * ${#cycle[@]}))\ runs\ won\ over\ ${#cycle[@]}\ level\(s\)$ ]] ||
    problem "simulate: the summary is '${sim[-1]}'"
fi

# The files the game writes are regular files or new ones: anything else is refused before the
# run, naming the path and the reason, with status 2 (a FIFO without waiting for a reader).
mkfifo "$work/fifo"
mkdir -p "$work/folder" "$work/locked"
chmod 500 "$work/locked"
unwritable="$work/locked/out"
[ "$(id -u)" = 0 ] && unwritable=/sys/quillway-out # root writes through folder permissions
while IFS='|' read -r target reason; do
  for flag in --audio-out --record; do
    run target timeout 300 "$bin" --headless --frames 5 --data-dir "$work/targets" "$flag" "$target"
    [ "$rc" = 2 ] && grep -qF "$target: $reason" "$work/target.err" ||
      { problem "$flag $target: expected status 2 and '$target: $reason'" && show target; }
    grep -q '^recorded' "$work/target.out" && problem "$flag $target: a recording was claimed"
  done
done <<TABLE
$work/fifo|is a FIFO, not a regular file
/dev/full|is a character device, not a regular file
/proc/version|is a file of the kernel (/proc or /sys), not a regular file
$work/folder|is a folder, not a regular file
$unwritable|Permission denied
$work/missing/out|No such file or directory
TABLE
chmod 700 "$work/locked"
# The pictures' folder: one that cannot be made is refused before the run; a picture that cannot
# be written (here a folder in its place) makes the run fail at its end, after the summary.
touch "$work/plain"
for target in "$work/plain/shots" /dev/full; do
  run shots timeout 300 "$bin" --headless --autoplay --scene Level1 --data-dir "$work/shots" --screenshots "$target"
  [ "$rc" = 2 ] && grep -qxF "quillway: cannot write pictures into $target: Not a directory" "$work/shots.err" ||
    { problem "--screenshots $target: expected status 2 and the reason" && show shots; }
done
mkdir -p "$work/pictures/level01_Level1_menu.png"
run pictures "$bin" --headless --autoplay --scene Level1 --data-dir "$work/pictures-data" --screenshots "$work/pictures"
[ "$rc" = 1 ] && grep -qF "quillway: 1 picture(s) could not be written into $work/pictures" "$work/pictures.err" ||
  { problem "--screenshots with a folder in a picture's place: expected status 1 and the count" && show pictures; }
[ -f "$work/pictures/level01_Level1_win.png" ] || problem "--screenshots: the other pictures were not written"

# A write that fails on the way (here the file size limit, as a full disk) is told at the end.
for flag in --audio-out --record; do
  what=$([ $flag = --record ] && echo 'the recording ')
  run full bash -c 'ulimit -f 4 && trap "" XFSZ && exec "$@"' - "$bin" --headless --autoplay --scene Level1 \
    --data-dir "$work/full" "$flag" "$work/full$flag"
  [ "$rc" = 1 ] && grep -qxF "quillway: cannot write $what$work/full$flag: File too large" "$work/full.err" ||
    { problem "$flag over the size limit: expected status 1 and the reason" && show full; }
  grep -q '^recorded' "$work/full.out" && problem "$flag over the size limit: a recording was claimed"
done

if command -v xvfb-run >/dev/null 2>&1; then
  # From a display number of its own: other suites start their X servers at the same time.
  run window xvfb-run -a -n $((100 + $$ % 20000)) -s '-screen 0 1280x1024x24' \
    "$bin" --autoplay --scene Level1 --speed 8 --verbose --data-dir "$work/window" --screenshots "$work/shots"
  grep -q '^\[info\] Window opened: ' "$work/window.out" || problem "window: no window was opened"
  grep -v '^\[info\] ' "$work/window.out" >"$work/window.rest"
  mv "$work/window.rest" "$work/window.out"
  expect_levels window Level1
  [ -f "$work/shots/level01_Level1_win.png" ] || problem "window: no picture of the win panel"
else
  echo "game_output: no xvfb-run (apt package xvfb): the window autoplay is not checked"
fi
exit $fail
