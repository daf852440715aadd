# Driving Tessivar on a virtual X display, as an organiser would: the one copy of it, sourced by
# scripts/screens and scripts/manual-pictures (bash only; they set `set -euo pipefail`).
#
# The display is Xvfb at 1366 x 768 (a small laptop's screen) with a real window manager
# (openbox); the keys and the mouse go through xdotool and pictures are taken with ImageMagick.
#
# Starting and stopping (the sourcing script calls these):
#   xdrive_tools                  installs Xvfb, openbox, xdotool, ImageMagick and x11-utils when
#                                 missing (apt-get, through sudo when not root)
#   xdrive_build                  builds the program (Release, build/); $xdrive_root is the checkout
#   xdrive_display                starts the display and the window manager, waits until the
#                                 window manager runs (as long as a loaded machine needs, within
#                                 $xdrive_start_seconds each); sets DISPLAY. What they print goes
#                                 to $xdrive_display_log; when they fail, it is shown with why,
#                                 $xdrive_display_error says why in a line, and it answers 1
#   xdrive_display_stop           stops them again (the EXIT trap does it too)
#   xdrive_start [args]           starts build/tessivar in a fresh home folder (TESSIVAR_HOME, a new
#                                 temporary folder each time), waits for its frame; sets $frame,
#                                 $area_top (the first line of the frame's window area, below the
#                                 menu bar) and $xdrive_home. The welcome window is up.
#   xdrive_stop                   quits the program started last (killed if it hangs) and removes
#                                 its home folder
# Everything started is stopped when the sourcing script exits (an EXIT trap).
#
# Driving (all waits are short sleeps after each step, enough for the program to repaint):
#   menu M I                      chooses item I of menu M (0 File, 1 Edit, 2 View, 3 Tools, 4 Help)
#                                 from the keyboard: Alt+F opens File, the arrow keys walk on from
#                                 there, Return chooses. I counts from 0 the items that can be
#                                 chosen at that moment: the arrow keys skip separators and greyed
#                                 items (in a fresh program Tools > Force Reader On is greyed, so
#                                 Save Version Number is `menu 3 2`). Where a command has a
#                                 shortcut, `key ctrl+o` is surer; look at the pictures either way
#   key K...                      presses keys, in xdotool's names: key Tab, key ctrl+s, key Return
#   typ "text"                    types the text into whatever has the focus
#   click X Y                     a left click at screen coordinates X, Y
#   dclick X Y                    a double click at screen coordinates X, Y
#   click_in "Title" X Y          a left click at X, Y inside the top-level window whose title is
#                                 exactly "Title"; X, Y count from the window's inside top-left
#                                 corner. Top-level windows are the dialogs (Kind::Dialog windows,
#                                 message boxes, which are titled "Tessivar", file dialogs); the
#                                 frame itself is never matched (use frame_at), and the document
#                                 windows (Setup, Students, About ...) live inside the frame, where
#                                 xdotool cannot see them: click them with frame_at or click
#   wait_window "Title" [secs]    waits (10 seconds by default) until a top-level window with that
#                                 exact title shows, and answers its X window id (the newest one)
#   close_welcome                 a click on the welcome window, which closes it
#   open_event PATH               File > Open (Ctrl+O) and PATH typed into the file dialog; waits
#                                 for the event to be read
#   make_event PATH [options]     writes a generated event to PATH with build/tests/make_event
#                                 (options: --full, --unjudged, --half-judged, --settings, --rooms N,
#                                 --directors N, --students N, --judges N; by default a small
#                                 judged event of 8 rooms, 6 schools and 40 students)
#   frame_at X Y                  a left click at X, Y of the frame's window area (below the menu
#                                 bar): document windows open at the area's top-left corner, so a
#                                 first window's controls are at fixed places
# Pictures:
#   shot NAME                     the frame as the organiser sees it (its title bar and menu bar,
#                                 with dialogs over it) to "$shot_dir/NAME.png"
#   shot_screen NAME              the whole screen
#   shot_window "Title" NAME      only the top-level window with that title (a dialog, a message box)
#   shot_rect X Y W H NAME        the screen's rectangle W x H at X, Y (a document window inside the
#                                 frame: the first one opens at the area's top-left corner,
#                                 ($area_left, $area_top), at its design size plus its frame)
# The picture's file name comes from shot_file NAME, which a script may redefine (scripts/screens
# numbers its pictures).

xdrive_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
xdrive_pids=()
xdrive_homes=()
xdrive_program_pid=""
shot_dir="${shot_dir:-$xdrive_root/build/screens-x11}"

xdrive_cleanup() {
  if [ -n "$xdrive_program_pid" ]; then kill "$xdrive_program_pid" 2>/dev/null || true; fi
  for ((i = ${#xdrive_pids[@]} - 1; i >= 0; i--)); do kill "${xdrive_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for h in "${xdrive_homes[@]}"; do rm -rf "$h"; done
}
trap xdrive_cleanup EXIT

xdrive_tools() {
  local tools=(xvfb openbox xdotool imagemagick x11-utils) missing=() p
  for p in "${tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

xdrive_build() {
  "$xdrive_root/scripts/setup"
  cmake -S "$xdrive_root" -B "$xdrive_root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$xdrive_root/build" --target tessivar "$@" -j3 >/dev/null
}

# The most seconds the display and the window manager are each given to start: far more than a
# loaded machine needs (they take well under a second on an idle one), yet bounded, so that a
# display that never comes is told. XDRIVE_START_SECONDS sets another bound.
xdrive_start_seconds="${XDRIVE_START_SECONDS:-150}"
# What Xvfb and openbox print goes here, kept for when they fail; why they failed, in a line.
xdrive_display_log="$xdrive_root/build/xdrive-display.log"
xdrive_display_error=""

# Whether a process started here still runs (a process that has ended but not been reaped yet
# counts as ended).
xdrive_alive() {
  kill -0 "$1" 2>/dev/null || return 1
  local state
  state="$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$1/stat" 2>/dev/null)" || true
  [ "$state" != Z ] && [ "$state" != X ]
}

# Says why the display could not be started, with what Xvfb and openbox printed; answers 1.
xdrive_display_failed() {
  xdrive_display_error="$1"
  {
    echo "xdrive: $1"
    echo "---- what Xvfb and openbox printed ($xdrive_display_log):"
    cat "$xdrive_display_log" 2>/dev/null || true
    echo "----"
  } >&2
  return 1
}

xdrive_display() {
  local fd number="" part="" xvfb wm deadline
  xdrive_display_error=""
  mkdir -p "$(dirname "$xdrive_display_log")"
  : >"$xdrive_display_log"
  # A free display number, found by Xvfb itself: it writes the number once it takes connections.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1366x768x24 -nolisten tcp >>"$xdrive_display_log" 2>&1 &
  xvfb=$!
  xdrive_pids+=("$xvfb")
  # Read a second at a time, so that an Xvfb that ends is told at once (a line cut by the time
  # limit is kept and read on).
  deadline=$((SECONDS + xdrive_start_seconds))
  until read -r -t 1 part <&"$fd"; do
    number+="$part"
    part=""
    xdrive_alive "$xvfb" || { exec {fd}<&-; xdrive_display_failed "Xvfb ended before it gave its display number"; return 1; }
    if ((SECONDS >= deadline)); then
      exec {fd}<&-
      xdrive_display_failed "Xvfb gave no display number within $xdrive_start_seconds seconds"
      return 1
    fi
  done
  number+="$part"
  exec {fd}<&-
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    xdrive_display_failed "Xvfb gave \"$number\" for its display number"
    return 1
  fi
  export DISPLAY=":$number"
  openbox >>"$xdrive_display_log" 2>&1 &
  wm=$!
  xdrive_pids+=("$wm")
  # The window manager manages the screen once it has set its check window on the root window.
  deadline=$((SECONDS + xdrive_start_seconds))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    xdrive_alive "$xvfb" || { xdrive_display_failed "Xvfb on $DISPLAY ended before openbox started"; return 1; }
    xdrive_alive "$wm" || { xdrive_display_failed "openbox ended before it managed $DISPLAY"; return 1; }
    if ((SECONDS >= deadline)); then
      xdrive_display_failed "openbox did not manage $DISPLAY within $xdrive_start_seconds seconds"
      return 1
    fi
    sleep 0.2
  done
}

# Stops the display and the window manager that xdrive_display started.
xdrive_display_stop() {
  local i
  for ((i = ${#xdrive_pids[@]} - 1; i >= 0; i--)); do kill "${xdrive_pids[i]}" 2>/dev/null || true; done
  for ((i = ${#xdrive_pids[@]} - 1; i >= 0; i--)); do wait "${xdrive_pids[i]}" 2>/dev/null || true; done
  xdrive_pids=()
  unset DISPLAY
}

xdrive_start() {
  xdrive_home="$(mktemp -d)"
  xdrive_homes+=("$xdrive_home")
  mkdir -p "$shot_dir"
  TESSIVAR_HOME="$xdrive_home" QT_QPA_PLATFORM=xcb "$xdrive_root/build/tessivar" "$@" \
    >>"$shot_dir/program.log" 2>&1 &
  xdrive_program_pid=$!
  frame="$(xdotool search --sync --onlyvisible --name '^Tessivar$' | head -n1)"
  sleep 2
  # The area begins below the frame's menu bar (19 pixels in the default font).
  area_top=$(($(xwininfo -id "$frame" | awk '/Absolute upper-left Y/ {print $4}') + 19))
  area_left=$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {print $4}')
}

xdrive_stop() {
  [ -n "$xdrive_program_pid" ] || return 0
  local pid="$xdrive_program_pid" i
  xdrive_program_pid=""
  kill "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

typ() {
  xdotool type --delay 30 "$1"
  sleep 0.3
}

click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.4
}

dclick() {
  xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1
  sleep 0.4
}

menu() {
  xdotool windowactivate --sync "$frame"
  key alt+f
  local i
  for ((i = 0; i < $1; i++)); do key Right; done
  for ((i = 0; i < $2; i++)); do key Down; done
  key Return
}

# The title as a pattern for xdotool: it matches itself only.
xdrive_title_pattern() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.*^$?+(){}|]/\\&/g')"
}

wait_window() {
  local title="$1" secs="${2:-10}" id="" pattern deadline
  pattern="$(xdrive_title_pattern "$title")"
  deadline=$((SECONDS + secs))
  while :; do
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -vx "${frame:-none}" | tail -n1)" || true
    [ -n "$id" ] && break
    if ((SECONDS >= deadline)); then
      echo "xdrive: no window titled \"$title\" within $secs seconds" >&2
      return 1
    fi
    sleep 0.2
  done
  sleep 0.5
  echo "$id"
}

click_in() {
  local id
  id="$(wait_window "$1")"
  xdotool mousemove --sync --window "$id" "$2" "$3" click 1
  sleep 0.4
}

frame_at() {
  click $((area_left + 4 + $1)) $((area_top + 23 + $2))
}

close_welcome() {
  click 300 300
  sleep 0.5
}

open_event() {
  local path
  path="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  xdotool windowactivate --sync "$frame"
  key ctrl+o
  wait_window "Open" >/dev/null
  typ "$path"
  key Return
  sleep 2
}

make_event() {
  cmake --build "$xdrive_root/build" --target make_event -j3 >/dev/null
  "$xdrive_root/build/tests/make_event" "$@" >/dev/null
}

shot_file() {
  echo "$shot_dir/$1.png"
}

# The outer rectangle (WxH+X+Y) of a top-level window, its window manager's border and title
# bar included.
xdrive_outer_geometry() {
  local id="$1" x y w h l r t b extents
  if [ -z "$id" ]; then
    echo "xdrive: no window to measure" >&2
    return 1
  fi
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                                     /^ *Width:/ {print "w=" $2} /^ *Height:/ {print "h=" $2}')"
  extents="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
  l=0 r=0 t=0 b=0
  if [ -n "$extents" ]; then IFS=, read -r l r t b <<<"$extents"; fi
  x=$((x - l)) y=$((y - t)) w=$((w + l + r)) h=$((h + t + b))
  ((x < 0)) && { w=$((w + x)); x=0; }
  ((y < 0)) && { h=$((h + y)); y=0; }
  echo "${w}x${h}+${x}+${y}"
}

shot_screen() {
  sleep 0.8
  mkdir -p "$shot_dir"
  import -window root "$(shot_file "$1")"
}

shot() {
  sleep 0.8
  mkdir -p "$shot_dir"
  import -window root -crop "$(xdrive_outer_geometry "$frame")" +repage "$(shot_file "$1")"
}

shot_window() {
  local id
  id="$(wait_window "$1")"
  sleep 0.3
  mkdir -p "$shot_dir"
  import -window root -crop "$(xdrive_outer_geometry "$id")" +repage "$(shot_file "$2")"
}

shot_rect() {
  sleep 0.8
  mkdir -p "$shot_dir"
  import -window root -crop "${3}x${4}+${1}+${2}" +repage "$(shot_file "$5")"
}
