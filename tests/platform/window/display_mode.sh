# display_mode.sh GAME DATA STEP: one played window of the game under the current X display.
#   STEP "leave": the player moves and resizes the window, presses F11 (full screen) and quits.
#   STEP "back":  the window opens as it was left; Alt+Enter brings back the window.
# Every wait is for a line of the game's log or a window on the display.
set -eu
game=$1; data=$2; step=$3
log=$data/game-$step.log
: > "$log"
LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "$game" --data-dir "$data" --scene Menu 2> "$log" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true' EXIT
wait_for() {  # a fixed text in the log, up to 60 s
  for i in $(seq 600); do grep -qF "$1" "$log" && return 0; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  echo "display_mode.sh: no '$1' in the log" >&2; cat "$log" >&2; exit 1
}
wait_for "Scene loaded: Menu"
win=$(xdotool search --name '^Jexaro$' | head -1)
if [ "$step" = leave ]; then
  xdotool windowmove "$win" 100 80
  xdotool windowsize "$win" 1000 600
  # The display has taken both before the key goes.
  for i in $(seq 300); do
    xdotool getwindowgeometry "$win" | tr -d ' ' | grep -q 'Position:100,80' &&
      xdotool getwindowgeometry "$win" | grep -q 'Geometry: 1000x600' && break
    sleep 0.1
  done
  # The key comes after the move and the resize: once it is answered, they were too.
  xdotool key --window "$win" F11
  wait_for "[info] Full screen"
else
  xdotool key --window "$win" alt+Return
  wait_for "[info] In a window"
fi
kill -TERM $pid
wait $pid
trap - EXIT
