#!/usr/bin/env bash
# The game in a real X window (Xvfb, 1280x720), driven from outside with xdotool as a
# player drives it: the real pointer goes to each visible on-screen control's drawn
# centre and clicks, and the game's log must show that the click reached that control and
# ran something; or the keys of a level are typed until the level is won.
#
#   real_window.sh GAME controls SCENE   click every control of SCENE's opening screen
#   real_window.sh GAME dozer-win        win dozer level 0 by the keyboard (Up, then Down)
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
  "$GAME" --scene "$1" --size 1280x720 --quality 0 --mute --data-dir "$WORK/data" --controls-report "$REPORT" \
    >>"$LOG" 2>&1 &
  GPID=$!
  for _ in $(seq 600); do [ -s "$REPORT" ] && break; sleep 0.05; done
  if [ ! -s "$REPORT" ]; then
    echo "real window: $1 wrote no controls report:"; cat "$LOG"; return 1
  fi
  WID=$(xdotool search --sync --onlyvisible --pid "$GPID" 2>/dev/null | head -n1)
  [ -n "$WID" ] || WID=$(xdotool search --onlyvisible --name '^heavyyard' | head -n1)
  # Opening animations and the first frames' layout settle.
  settle
}

report_frame() { awk -F'\t' '$1 == "frame" { print $2; exit }' "$REPORT" 2>/dev/null; }
report_body() { grep -v "^frame" "$REPORT" 2>/dev/null; }

# Until the drawn layer has stayed the same for 12 frames (a click's panel, a scene load,
# a question that comes up after the first frames), counted in frames, not seconds, so a
# slow machine waits longer. At most 20 s.
settle() {
  local body since now b
  body=$(report_body)
  since=$(report_frame)
  for _ in $(seq 400); do
    sleep 0.05
    alive || return
    now=$(report_frame)
    b=$(report_body)
    if [ "$b" != "$body" ]; then
      body=$b
      since=$now
    elif [ -n "$now" ] && [ -n "$since" ] && [ $((now - since)) -ge 12 ]; then
      return
    fi
  done
}

alive() { [ -n "$GPID" ] && kill -0 "$GPID" 2>/dev/null; }

report_scene() { awk -F'\t' '$1 == "scene" { print $2 }' "$REPORT"; }

# "PATH<TAB>cx<TAB>cy" of the controls at the state's report that a press can reach.
reachable() {
  awk -F'\t' '($1 == "button" || $1 == "slider") && $7 == "usable" && $8 == "reached" {
    printf "%s\t%d\t%d\n", $2, ($3 + $5) / 2, ($4 + $6) / 2 }' "$REPORT"
}

# The drawn centre ("cx<TAB>cy") of a control that a press can reach now, or nothing.
centre_of() {
  awk -F'\t' -v p="$1" '($1 == "button" || $1 == "slider") && $2 == p && $7 == "usable" && $8 == "reached" {
    printf "%d\t%d\n", ($3 + $5) / 2, ($4 + $6) / 2; exit }' "$REPORT"
}

# Clicks PATH at its drawn centre; true when the log shows the press reached it and it ran
# something (a handler of its press, release or click, or a held axis).
click_and_check() {
  local path=$1 at cx cy mark new
  at=$(centre_of "$path")
  [ -n "$at" ] || return 2
  IFS=$'\t' read -r cx cy <<<"$at"
  mark=$(wc -l <"$LOG")
  local f0 f
  f0=$(report_frame)
  xdotool mousemove --window "$WID" "$cx" "$cy" click 1
  # Up to 30 frames for the click to reach the game (at most 15 s).
  for _ in $(seq 300); do
    new=$(tail -n +"$((mark + 1))" "$LOG" | grep -F "control: " | grep -F " $path handlers ")
    if echo "$new" | grep -q "^control: press " && echo "$new" | grep -Eq "handlers [1-9]|axis "; then
      return 0
    fi
    f=$(report_frame)
    alive && [ -n "$f" ] && [ -n "$f0" ] && [ $((f - f0)) -ge 30 ] && break
    sleep 0.05
  done
  echo "real window: $SCENE: clicked $path at $cx,$cy: no reaction; the log said:"
  tail -n +"$((mark + 1))" "$LOG" | sed 's/^/  /' | head -20
  return 1
}

if [ "$MODE" = controls ]; then
  # Every control a press reaches on the opening screen, and those that one click there
  # brings up (a panel's buttons, the menu behind a first-start question): each is
  # reached from a fresh start by the clicks that showed it, then clicked and checked.
  DEPTH=${REAL_WINDOW_DEPTH:-1}
  CAP=${REAL_WINDOW_CAP:-60}
  start_game "$SCENE" || exit 1
  history= # the clicks since the last fresh start
  declare -A seen
  queue=()
  while IFS=$'\t' read -r path _ _; do
    seen[$path]=1
    queue+=($'0\x1f\x1f'"$path")
  done < <(reachable)
  if [ ${#queue[@]} -eq 0 ]; then
    echo "real window: $SCENE: no visible control to click"; exit 1
  fi
  fails=0
  tested=0
  while [ ${#queue[@]} -gt 0 ] && [ $tested -lt $CAP ]; do
    # An item: its depth, the clicks from a fresh start that show it, its path.
    IFS=$'\x1f' read -r depth prefix path <<<"${queue[0]}"
    queue=("${queue[@]:1}")
    # Back to a screen that shows it: a fresh start and the clicks that led there.
    if ! alive || [ "$(report_scene)" != "$SCENE" ] || [ -z "$(centre_of "$path")" ]; then
      start_game "$SCENE" || exit 1
      history=
      IFS=';' read -r -a steps <<<"$prefix"
      for step in "${steps[@]}"; do
        [ -n "$step" ] || continue
        click_and_check "$step" >/dev/null
        history="${history:+$history;}$step"
        settle
      done
    fi
    tested=$((tested + 1))
    history="${history:+$history;}$path"
    click_and_check "$path"
    case $? in
    0) ;;
    2)
      echo "real window: $SCENE: $path is not drawn where a press reaches it after: ${prefix:-a fresh start}"
      fails=$((fails + 1)); continue ;;
    *) fails=$((fails + 1)) ;;
    esac
    settle
    # What this click brought up in the same scene is tested next, up to DEPTH clicks deep.
    if [ $((depth + 1)) -le "$DEPTH" ] && alive && [ "$(report_scene)" = "$SCENE" ]; then
      while IFS=$'\t' read -r p _ _; do
        [ -n "${seen[$p]:-}" ] && continue
        seen[$p]=1
        queue+=("$((depth + 1))"$'\x1f'"$history"$'\x1f'"$p")
      done < <(reachable)
    fi
  done
  echo "real window: $SCENE: clicked $tested controls, $fails failures"
  [ $fails -eq 0 ]
  exit
fi

if [ "$MODE" = dozer-win ]; then
  # As the hint says: push the soil into the striped area (Up for 6 s), then back away
  # (Down for 3 s); the finish panel's Continue must then be drawn within 15 s.
  start_game dozer || exit 1
  xdotool mousemove --window "$WID" 640 360
  xdotool keydown --window "$WID" Up
  sleep 6
  xdotool keyup --window "$WID" Up
  sleep 1
  xdotool keydown --window "$WID" Down
  sleep 3
  xdotool keyup --window "$WID" Down
  won=
  for _ in $(seq 150); do
    if awk -F'\t' '$2 ~ /Finish\/ContinueButton$/ && $8 == "reached" { f = 1 } END { exit !f }' "$REPORT"; then
      won=yes; break
    fi
    sleep 0.1
  done
  if [ -z "$won" ]; then
    echo "real window: dozer level 0 not won by Up 6 s, Down 3 s; the controls drawn:"; cat "$REPORT"; exit 1
  fi
  echo "real window: dozer level 0 won by the keyboard"
  exit 0
fi

echo "real window: unknown mode $MODE"
exit 2
