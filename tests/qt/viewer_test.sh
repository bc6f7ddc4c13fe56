#!/usr/bin/env bash
# A real viewer: Debian's qimgv (Qt 5) under Xvfb opens ecgsample's test
# card through the plug-in installed by `cmake --install` into a temporary
# prefix, and every pixel of the card, as the converter colours it, must be
# found unchanged in a screenshot (ImageMagick's import).
#   viewer_test.sh BUILD [SCREENSHOT]
#     BUILD       a native build folder holding the plug-in, bin/ecgsample, bin/ecgconv
#     SCREENSHOT  also keep the viewer's window as this PNG (docs/qimgv-testcard.png)
# Every wait is bounded; Xvfb and qimgv are stopped on every path, and the
# viewer's settings go to a temporary home.
# Exit status: 0 the card was on screen, 1 it was not or a step failed, 2 usage.
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 || $1 == --help ]]; then
  sed -n '2,11p' "$0" | cut -c3-
  [[ ${1:-} == --help ]] && exit 0 || exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
screenshot=${2:-}
for program in qimgv Xvfb xdotool xwininfo import convert update-mime-database; do
  command -v "$program" >/dev/null || { echo "viewer_test: $program is missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "viewer_test: $*" >&2
  [[ -s $work/qimgv.log ]] && sed 's/^/  qimgv: /' "$work/qimgv.log" >&2
  exit 1
}

# The plug-in and the MIME entry, installed as the README says.
cmake --install "$build" --prefix "$work/prefix" --component qt_plugin >/dev/null
cmake --install "$build" --prefix "$work/prefix" --component mime >/dev/null
plugin=$(find "$work/prefix" -name libqecg.so -print -quit)
[[ -n $plugin ]] || fail "cmake --install put no libqecg.so under the prefix"
update-mime-database "$work/prefix/share/mime" 2>/dev/null

"$build/bin/ecgsample" --name CARD "$work/pictures" >/dev/null
"$build/bin/ecgconv" -o "$work/expected" "$work/pictures/CARD.ECG" >/dev/null

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")

# qimgv keeps its settings in the home: a fresh one, past the first-run
# greeting, with a window small enough for a small screenshot.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
export XDG_DATA_DIRS=$work/prefix/share:/usr/share
export QT_PLUGIN_PATH=$(dirname "$(dirname "$plugin")")
mkdir -p "$XDG_CONFIG_HOME/qimgv" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nfirstRun=false\nlastVerMajor=1\nlastVerMinor=0\nlastVerMicro=2\n' >"$XDG_CONFIG_HOME/qimgv/qimgv.conf"
printf '[General]\nmaximizedWindow=false\nwindowGeometry=@Rect(0 0 400 360)\n' >"$XDG_CONFIG_HOME/qimgv/savedState.conf"

qimgv "$work/pictures/CARD.ECG" >"$work/qimgv.log" 2>&1 &
pids+=($!)
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'CARD\.ECG' 2>/dev/null | head -n 1) ||
  fail "no window titled CARD.ECG within 30 s"
echo "viewer_test: qimgv's window: $(xdotool getwindowname "$window")"

# The window is there before the picture is drawn: look again, a bounded
# number of times, until the card is found.
found=
for _ in $(seq 50); do
  import -display "$DISPLAY" -window root "$work/screen.png"
  if found=$(python3 "$here/find_picture.py" "$work/screen.png" "$work/expected/CARD.png"); then break; fi
  sleep 0.2
done
[[ -n $found ]] || fail "the test card's pixels are not in the screenshot"

read -r x y < <(echo "$found")
geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '/Width:/ {print $NF}' <<<"$geometry")
height=$(awk '/Height:/ {print $NF}' <<<"$geometry")
if ((x < left || y < top || x + 256 > left + width || y + 256 > top + height)); then
  fail "the card is at $x,$y, outside qimgv's window ${width}x${height}+$left+$top"
fi
echo "viewer_test: every pixel of the 256 x 256 card is on screen at $x,$y, inside qimgv's window"

if [[ -n $screenshot ]]; then
  convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage -strip \
    -define png:compression-level=9 "$screenshot"
  echo "viewer_test: the window is in $screenshot"
fi
