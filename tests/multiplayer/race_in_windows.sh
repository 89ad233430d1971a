#!/bin/sh
# Two windowed games side by side on one virtual display, played as players play them: each
# walks its character to the car ahead with the up arrow and clicks DRIVE, and once the race has
# started each drives in turn with the up arrow, until the other game draws its car on the move.
#
#   race_in_windows.sh GAME ROOMS_PORT SERVICES_URL DIR1 DIR2
#
# Each DIR is the data folder of one game (its store already holds the player's choices); the
# game's log goes to DIR/game.log, its sound to DIR/audio.raw (SDL's disk driver: 44.1 kHz,
# 16-bit stereo), and DIR/race-audio-from gets the length of that file when the race began.
# Every step waits for what the games log, within generous limits for a loaded machine.
set -u
game=$1 port=$2 services=$3 one=$4 two=$5
pid1= pid2=

say() { echo "race_in_windows: $*" >&2; }
stop() {
  for p in $pid1 $pid2; do kill -TERM "$p" 2>/dev/null; done
  for p in $pid1 $pid2; do wait "$p" 2>/dev/null; done
}
fail() {
  say "$*"
  stop
  exit 1
}

start() {
  LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1/audio.raw" \
    "$game" --data-dir "$1" --scene LaunchMultiplayer --rooms "127.0.0.1:$port" --services "$services" \
    >"$1/game.log" 2>&1 &
}

# until_true SECONDS WHAT COMMAND...: runs COMMAND every 0.2 s until it succeeds.
until_true() {
  limit=$(($1 * 5)) what=$2
  shift 2
  n=0
  until "$@"; do
    n=$((n + 1))
    [ "$n" -gt "$limit" ] && fail "no $what"
    for p in $pid1 $pid2; do kill -0 "$p" 2>/dev/null || fail "a game ended before $what"; done
    sleep 0.2
  done
}

logged() { grep -q "$2" "$1/game.log"; }
window_of() { xdotool search --all --pid "$1" --name '^Jexaro$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }

# The keys go to the window with the input focus (a window takes it when it opens), so each
# player's turn starts by giving it to that player's window.
focus() { xdotool windowfocus --sync "$1"; }

# moved DIR WHO METRES: the log's "Race pose: WHO" lines have gone more than METRES from the first.
moved() {
  awk -v who="$2" -v far="$3" '
    $2 == "Race" && $3 == "pose:" && $4 == who {
      if (!n++) { x = $5; y = $6; z = $7 }
      d = sqrt(($5 - x) ^ 2 + ($6 - y) ^ 2 + ($7 - z) ^ 2)
    }
    END { exit !(d > far) }' "$1/game.log"
}

# walk_and_drive WINDOW DIR: the up arrow walks the character to the car ahead, and DRIVE is
# clicked (on the lock panel that then opens) until the game starts looking for a race.
walk_and_drive() {
  focus "$1"
  xdotool mousemove --window "$1" 640 360 keydown Up
  n=0
  until logged "$2" "Looking for a race"; do
    n=$((n + 1))
    [ "$n" -gt 600 ] && fail "DRIVE never reached $2"
    for p in $pid1 $pid2; do kill -0 "$p" 2>/dev/null || fail "a game ended before DRIVE"; done
    xdotool mousemove --window "$1" 640 595 click 1
    sleep 0.3
  done
  xdotool keyup Up
}

# drive WINDOW DIR OTHER_DIR: the up arrow held until the car has gone 4 m, and then until the
# other game draws it 4 m from where it first drew it.
drive() {
  focus "$1"
  xdotool mousemove --window "$1" 640 360 keydown Up
  until_true 120 "drive in $2" moved "$2" own 4
  xdotool keyup Up
  until_true 60 "car of $2 on the move in $3" moved "$3" other 4
}

start "$one"
pid1=$!
start "$two"
pid2=$!
# SDL may build the window again for its OpenGL context: it is the one once the log says so.
until_true 120 "window of $one" logged "$one" "OpenGL"
until_true 120 "window of $two" logged "$two" "OpenGL"
until_true 60 "window of $one" has_window "$pid1"
until_true 60 "window of $two" has_window "$pid2"
w1=$(window_of "$pid1")
w2=$(window_of "$pid2")
xdotool windowmove "$w1" 0 0
xdotool windowmove "$w2" 1280 0
until_true 120 "launch scene in $one" logged "$one" "Scene loaded: LaunchMultiplayer"
until_true 120 "launch scene in $two" logged "$two" "Scene loaded: LaunchMultiplayer"

# The first player waits in the room, the second one's arrival starts the race.
walk_and_drive "$w1" "$one"
until_true 120 "race scene in $one" logged "$one" "Scene loaded: GameManagerMultiPlayer"
walk_and_drive "$w2" "$two"
for d in "$one" "$two"; do
  until_true 120 "race start in $d" logged "$d" "Race pose: own"
  stat -c %s "$d/audio.raw" >"$d/race-audio-from"
done

drive "$w1" "$one" "$two"
drive "$w2" "$two" "$one"
# A second more of each drawing the other on the move (the goal is far down the ramp).
others() { grep -c "Race pose: other" "$1/game.log"; }
seen1=$(others "$one") seen2=$(others "$two")
more() { [ "$(others "$1")" -ge $(($2 + 5)) ]; }
until_true 60 "more poses in $one" more "$one" "$seen1"
until_true 60 "more poses in $two" more "$two" "$seen2"
stop
exit 0
