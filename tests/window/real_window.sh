#!/usr/bin/env bash
# The game in a real X window (Xvfb, 1280x720), driven from outside with xdotool as a
# player drives it: the real pointer goes to each visible on-screen control's drawn
# centre and clicks, and the game's log must show that the click reached that control and
# ran something; or the keys of a level are typed until the level is won.
#
#   real_window.sh GAME controls SCENE   click every control of SCENE's opening screen
#   real_window.sh GAME dozer-win        win dozer level 0 by the keyboard
#
# Exits 77 (the test's skip code) with a message when Xvfb or xdotool is missing.
set -uo pipefail

GAME=$1
MODE=$2
SCENE=${3:-}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "real window: skipped: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/realwindow.XXXXXX")
XPID=
GPID=
cleanup() {
  [ -n "$GPID" ] && kill "$GPID" 2>/dev/null && wait "$GPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# Our own X server on a free display: parallel runs never share one.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
if [ ! -s "$WORK/display" ]; then
  echo "real window: Xvfb did not start:"; cat "$WORK/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$WORK/display")"
# A link the game opens must not start a browser.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"
export XDG_CONFIG_HOME="$WORK/config"

REPORT="$WORK/controls.txt"
LOG="$WORK/game.log"
WID=

stop_game() {
  if [ -n "$GPID" ]; then
    kill "$GPID" 2>/dev/null
    wait "$GPID" 2>/dev/null
    GPID=
  fi
}

# A fresh game on SCENE with an empty store, its window found and its layer settled.
start_game() {
  stop_game
  rm -rf "$WORK/data" "$REPORT"
  : >"$LOG"
  "$GAME" --scene "$1" --size 1280x720 --mute --data-dir "$WORK/data" --controls-report "$REPORT" \
    >>"$LOG" 2>&1 &
  GPID=$!
  for _ in $(seq 200); do [ -s "$REPORT" ] && break; sleep 0.05; done
  if [ ! -s "$REPORT" ]; then
    echo "real window: $1 wrote no controls report:"; cat "$LOG"; return 1
  fi
  WID=$(xdotool search --sync --onlyvisible --pid "$GPID" 2>/dev/null | head -n1)
  [ -n "$WID" ] || WID=$(xdotool search --onlyvisible --name '^heavyyard' | head -n1)
  # Opening animations and the first frames' layout settle.
  settle
}

# Until the drawn layer has stayed the same for a while (a click's panel or scene load).
settle() {
  local last= now same=0
  for _ in $(seq 40); do
    sleep 0.25
    now=$(stat -c %y "$REPORT" 2>/dev/null; alive && echo up)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 3 ] && return
    else
      same=0
    fi
    last=$now
  done
}

alive() { [ -n "$GPID" ] && kill -0 "$GPID" 2>/dev/null; }

report_scene() { awk -F'\t' '$1 == "scene" { print $2 }' "$REPORT"; }

# "PATH<TAB>cx<TAB>cy" of the controls at the state's report that a press can reach.
reachable() {
  awk -F'\t' '($1 == "button" || $1 == "slider") && $7 == "usable" && $8 == "reached" {
    printf "%s\t%d\t%d\n", $2, ($3 + $5) / 2, ($4 + $6) / 2 }' "$REPORT"
}

if [ "$MODE" = controls ]; then
  start_game "$SCENE" || exit 1
  # The opening screen decides what is tested: every control on it.
  mapfile -t OPENING < <(reachable)
  covered=$(awk -F'\t' '($1 == "button" || $1 == "slider") && $7 == "usable" && $8 == "covered" { print $2 }' "$REPORT")
  fails=0
  if [ -n "$covered" ]; then
    echo "real window: $SCENE: usable controls drawn under something else at their centre:"
    echo "$covered" | sed 's/^/  /'
    fails=$((fails + 1))
  fi
  if [ ${#OPENING[@]} -eq 0 ]; then
    echo "real window: $SCENE: no visible control to click"; exit 1
  fi
  tested=0
  for entry in "${OPENING[@]}"; do
    IFS=$'\t' read -r path cx cy <<<"$entry"
    # Back to the opening screen when an earlier click changed what is drawn there.
    if ! alive || [ "$(report_scene)" != "$SCENE" ] || ! reachable | grep -qxF "$entry"; then
      start_game "$SCENE" || exit 1
      if ! reachable | grep -qxF "$entry"; then
        echo "real window: $SCENE: $path is not at $cx,$cy on a fresh start"; fails=$((fails + 1)); continue
      fi
    fi
    mark=$(wc -l <"$LOG")
    xdotool mousemove --window "$WID" "$cx" "$cy" click 1
    # The press, and what it ran: a handler of its press, release or click, or a held axis.
    reacted=
    for _ in $(seq 60); do
      new=$(tail -n +"$((mark + 1))" "$LOG" | grep -F "control: " | grep -F " $path handlers ")
      if echo "$new" | grep -q "^control: press " &&
        echo "$new" | grep -Eq "handlers [1-9]|axis "; then
        reacted=yes; break
      fi
      sleep 0.05
    done
    tested=$((tested + 1))
    if [ -z "$reacted" ]; then
      echo "real window: $SCENE: clicked $path at $cx,$cy: no reaction; the log said:"
      tail -n +"$((mark + 1))" "$LOG" | sed 's/^/  /' | head -20
      fails=$((fails + 1))
    fi
    settle
  done
  echo "real window: $SCENE: clicked $tested controls, $fails failures"
  [ $fails -eq 0 ]
  exit
fi

if [ "$MODE" = dozer-win ]; then
  start_game dozer || exit 1
  xdotool mousemove --window "$WID" 640 360
  # Hold the throttle key until the finish panel's Continue is drawn (at most 30 s).
  xdotool keydown --window "$WID" Up
  won=
  for _ in $(seq 300); do
    if awk -F'\t' '$2 ~ /Finish\/ContinueButton$/ && $8 == "reached" { f = 1 } END { exit !f }' "$REPORT"; then
      won=yes; break
    fi
    sleep 0.1
  done
  xdotool keyup --window "$WID" Up
  if [ -z "$won" ]; then
    echo "real window: dozer level 0 not won by holding Up for 30 s; the controls drawn:"; cat "$REPORT"; exit 1
  fi
  echo "real window: dozer level 0 won by the keyboard"
  exit 0
fi

echo "real window: unknown mode $MODE"
exit 2
