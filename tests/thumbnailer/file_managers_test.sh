#!/usr/bin/env bash
# The thumbnails the Linux file managers show of ECG pictures, each through
# the file manager's own service, with what `cmake --install` puts into a
# temporary prefix (ecgthumb, its .thumbnailer entry, the MIME entry, the Qt
# plug-in):
#   tumbler (Thunar)        over D-Bus: a picture with its palette, one with
#                           none, and a junk file named .ECG queued; Ready for
#                           the two, Error for the junk, tumbler still up
#   KIO (Dolphin)           a KIO::PreviewJob with the image thumbnailer and
#                           the build's Qt plug-in (kio_preview)
#   gnome-desktop (Nautilus)  its thumbnail factory from Python, which runs
#                           the entry in its sandbox, where no palette is seen
#   Thunar itself           under Xvfb, a folder of test pictures: it has
#                           tumbler make their thumbnails and shows them
# Every thumbnail is checked by pictures.py's own model: its size fits SIZE
# with the picture's aspect, each region shows the palette's colour, or the
# grey ramp's where no palette is reachable.
#   file_managers_test.sh BUILD [SCREENSHOT]
#     BUILD       a native build folder with bin/ecgthumb, bin/kio_preview
#                 and the Qt plug-in in plugins/
#     SCREENSHOT  also keep Thunar's window as this PNG
#                 (docs/thunar-thumbnails.png)
# gnome-desktop's sandbox shows the thumbnailer only /usr, so that part
# installs into a temporary folder under /usr/local/lib (as root). Run as
# root, the Thunar part runs as nobody, as a user would (Thunar warns root).
# Every wait is bounded; the D-Bus daemon (of a configuration that starts
# no service by itself), tumblerd, the monitor, xfconfd, Xvfb and Thunar
# are stopped on every path, and the temporary folders removed.
# Exit status: 0 every thumbnail as the model says, 1 not or a step failed,
# 2 usage.
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 || $1 == --help ]]; then
  sed -n '2,31p' "$0" | cut -c3-
  [[ ${1:-} == --help ]] && exit 0 || exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
screenshot=${2:-}
[[ -z $screenshot || $screenshot == /* ]] || screenshot=$PWD/$screenshot
tumblerd=/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd
xfconfd=/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
# Debian's own Python: the one with GObject introspection (python3-gi).
system_python=/usr/bin/python3
needed=(dbus-daemon dbus-monitor gdbus update-mime-database identify convert md5sum setpriv "$tumblerd" "$system_python"
  Xvfb thunar xdotool xwininfo import "$xfconfd")
for program in "${needed[@]}"; do
  command -v "$program" >/dev/null || { echo "file_managers_test: $program is missing (scripts/setup installs it)" >&2; exit 1; }
done
[[ -x $build/bin/kio_preview ]] ||
  { echo "file_managers_test: $build/bin/kio_preview was not built (libkf5kio-dev missing?)" >&2; exit 1; }

work=$(mktemp -d)
gnome_prefix=
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  [[ -z $gnome_prefix ]] || rm -rf "$gnome_prefix"
}
trap stop EXIT
fail() {
  echo "file_managers_test: $*" >&2
  local log
  for log in "$work"/*.log; do
    [[ -s $log ]] && sed "s|^|  ${log##*/}: |" "$log" | tail -n 60 >&2
  done
  exit 1
}
# Runs "$@" until it succeeds, every 0.1 s, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
update-mime-database "$prefix/share/mime" 2>/dev/null
entry=$prefix/share/thumbnailers/ecg.thumbnailer
python3 "$here/pictures.py" make "$work/pictures"
# The entry's command as a service runs it, %i %o %s filled in and no PATH
# of the user's: whatever its text, it must write the thumbnail.
read -ra command <<<"$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null)"
for i in "${!command[@]}"; do
  case ${command[i]} in
    %i) command[i]=$work/pictures/QUAD.ECG ;;
    %o) command[i]=$work/exec.png ;;
    %s) command[i]=128 ;;
  esac
done
((${#command[@]})) && timeout 60 env -i "${command[@]}" >"$work/exec.log" 2>&1 ||
  fail "$entry: its Exec= line (${command[*]}) did not run"
python3 "$here/pictures.py" check "$work/exec.png" colour 128 "the entry's Exec= line" ||
  fail "$entry: its Exec= line wrote no thumbnail of QUAD.ECG"
uri() { echo "file://$work/pictures/$1"; }

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
export XDG_DATA_DIRS=$prefix/share:/usr/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A session bus of our own that activates nothing: every process on it is
# one this script started and stops.
cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=3 3>"$work/bus-address" 2>"$work/bus.log" &
pids+=($!)
wait_for 10 test -s "$work/bus-address" || fail "the D-Bus daemon did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
has_owner() {
  [[ $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

echo "== tumbler (Thunar's thumbnail service)"
thumbnailer=(--dest org.freedesktop.thumbnails.Thumbnailer1 --object-path /org/freedesktop/thumbnails/Thumbnailer1)
dbus-monitor --session "type='signal',interface='org.freedesktop.thumbnails.Thumbnailer1'" >"$work/signals.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q NameAcquired "$work/signals.log" || fail "dbus-monitor did not start"
"$tumblerd" >"$work/tumblerd.log" 2>&1 &
tumbler_pid=$!
pids+=($tumbler_pid)
wait_for 30 has_owner org.freedesktop.thumbnails.Thumbnailer1 || fail "tumblerd did not take its name within 30 s"
# One request at a time: tumbler hands the Ready of a thumbnailer shared by
# requests running at once to each of them, whatever file it was for.
# Each URI under the signal that named it: "Ready HANDLE URI", "Error ...".
outcomes() {
  awk '/member=/ { sub(/.*member=/, ""); signal = $0; handle = "" }
       /^ *uint32 / && handle == "" { handle = $2 }
       /string "file:/ { gsub(/.*string "|"$/, ""); print signal, handle, $0 }' "$work/signals.log"
}
for name in QUAD.ECG NOPAL.ECG JUNK.ECG; do
  handle=$(timeout 30 gdbus call --session "${thumbnailer[@]}" --method org.freedesktop.thumbnails.Thumbnailer1.Queue \
    "['$(uri "$name")']" "['image/x-ecg']" normal default 0) || fail "tumbler did not queue $name"
  handle=$(sed -n 's/^(uint32 \([0-9]*\),)$/\1/p' <<<"$handle")
  finished() { grep -A1 'member=Finished' "$work/signals.log" | grep -qx "   uint32 $handle"; }
  wait_for 60 finished || fail "tumbler did not finish request $handle ($name) within 60 s"
  [[ $name == JUNK.ECG ]] && expected=Error || expected=Ready
  outcomes | grep -qxF "$expected $handle $(uri "$name")" ||
    fail "tumbler did not signal $expected for $name; it signalled: $(outcomes)"
done
! outcomes | grep -q "^Ready .* $(uri JUNK.ECG)$" || fail "tumbler called the junk file ready"
kill -0 "$tumbler_pid" 2>/dev/null || fail "tumblerd is gone after the junk file"
cached() { echo "$XDG_CACHE_HOME/thumbnails/normal/$(printf %s "$(uri "$1")" | md5sum | cut -d' ' -f1).png"; }
python3 "$here/pictures.py" check "$(cached QUAD.ECG)" colour 128 "tumbler, QUAD.ECG" || fail "tumbler's thumbnail of QUAD.ECG"
python3 "$here/pictures.py" check "$(cached NOPAL.ECG)" grey 128 "tumbler, NOPAL.ECG" || fail "tumbler's thumbnail of NOPAL.ECG"
[[ ! -e $(cached JUNK.ECG) ]] || fail "tumbler cached a thumbnail of the junk file"
echo "tumbler: Ready for QUAD.ECG and NOPAL.ECG, Error for JUNK.ECG, and tumblerd still running"

echo "== KIO (Dolphin's previews), with the build's Qt plug-in"
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$build/plugins timeout 60 "$build/bin/kio_preview" \
  "$work/pictures/QUAD.ECG" 128 "$work/kio.png" >"$work/kio.txt" 2>"$work/kio.log" ||
  fail "KIO gave no preview of QUAD.ECG (exit $?)"
cat "$work/kio.txt"
grep -q 'MIME type image/x-ecg; the image thumbnailer covers it' "$work/kio.txt" ||
  fail "KIO's image thumbnailer does not cover image/x-ecg"
python3 "$here/pictures.py" check "$work/kio.png" colour 128 "KIO, QUAD.ECG" || fail "KIO's preview of QUAD.ECG"

echo "== gnome-desktop (Nautilus's thumbnail factory)"
gnome_prefix=$(mktemp -d /usr/local/lib/ecgload-thumbnail-test.XXXXXX) ||
  fail "cannot make a folder under /usr/local/lib, the only place gnome-desktop's sandbox shows (run as root)"
chmod 755 "$gnome_prefix"
cmake --install "$build" --prefix "$gnome_prefix" >/dev/null
update-mime-database "$gnome_prefix/share/mime" 2>/dev/null
for name in QUAD.ECG NOPAL.ECG; do
  XDG_DATA_DIRS=$gnome_prefix/share:/usr/share timeout 60 "$system_python" "$here/gnome_factory.py" \
    "$work/pictures/$name" "$work/gnome-$name.png" 2>"$work/gnome.log" || fail "gnome-desktop made no thumbnail of $name"
  # Only the picture is in the sandbox: grey even beside its palette.
  python3 "$here/pictures.py" check "$work/gnome-$name.png" grey 128 "gnome-desktop, $name" ||
    fail "gnome-desktop's thumbnail of $name"
done
if XDG_DATA_DIRS=$gnome_prefix/share:/usr/share timeout 60 "$system_python" "$here/gnome_factory.py" \
  "$work/pictures/JUNK.ECG" "$work/gnome-junk.png" >/dev/null 2>"$work/gnome.log"; then
  fail "gnome-desktop made a thumbnail of the junk file"
fi
echo "gnome-desktop: the grey ramp for both pictures, no thumbnail of the junk file"

echo "== Thunar under Xvfb, showing a folder of test pictures"
# Thunar reads the thumbnails tumbler caches, private to their owner, so
# both run as the same user: nobody when this runs as root.
thunar_user=()
thunar_home=$work/user
mkdir -p "$thunar_home/.config" "$thunar_home/.cache" "$thunar_home/runtime"
if (($(id -u) == 0)); then
  thunar_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 711 "$work"
  chown -R 65534:65534 "$thunar_home"
fi
chmod 700 "$thunar_home/runtime"
kill "$tumbler_pid" && wait "$tumbler_pid" 2>/dev/null || true
name_free() { ! has_owner org.freedesktop.thumbnails.Thumbnailer1; }
wait_for 10 name_free ||
  fail "the first tumblerd did not give up its name"
shots=$work/X68000
mkdir -p "$shots"
"$build/bin/ecgsample" --name TESTCARD "$shots" >/dev/null
"$build/bin/ecgsample" --size 320x200 --name WIDECARD "$shots" >/dev/null
cp "$work/pictures/QUAD.ECG" "$work/pictures/QUAD.EPL" "$work/pictures/NOPAL.ECG" "$shots/"
chmod -R a+rX "$shots"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
as_thunar_user() {
  HOME=$thunar_home XDG_CONFIG_HOME=$thunar_home/.config XDG_CACHE_HOME=$thunar_home/.cache \
    XDG_DATA_HOME=$thunar_home/.local/share XDG_RUNTIME_DIR=$thunar_home/runtime "${thunar_user[@]}" "$@"
}
as_thunar_user "$tumblerd" >"$work/thunar-tumblerd.log" 2>&1 &
pids+=($!)
as_thunar_user "$xfconfd" >"$work/xfconfd.log" 2>&1 &
pids+=($!)
wait_for 30 has_owner org.freedesktop.thumbnails.Thumbnailer1 || fail "Thunar's tumblerd did not take its name within 30 s"
wait_for 30 has_owner org.xfce.Xfconf || fail "xfconfd did not take its name within 30 s"
as_thunar_user thunar "$shots" >"$work/thunar.log" 2>&1 &
pids+=($!)
window=$(timeout 60 xdotool search --sync --onlyvisible --class Thunar 2>/dev/null | head -n 1) ||
  fail "no Thunar window within 60 s"
xdotool windowsize "$window" 640 400 windowmove "$window" 0 0
# Thunar asks tumbler for the thumbnails once it shows the icons; each is
# cached when made, and drawn once tumbler signals it ready.
all_cached() {
  local name
  for name in TESTCARD.ECG WIDECARD.ECG QUAD.ECG NOPAL.ECG; do
    [[ -s $thunar_home/.cache/thumbnails/normal/$(printf %s "file://$shots/$name" | md5sum | cut -d' ' -f1).png ]] || return 1
  done
}
# Thunar asks for some thumbnails in two requests at once, and tumbler,
# saving the same thumbnail twice in the same second under the same
# temporary name, may lose it ("Could not save thumbnail"): as a user
# would, reload the folder (F5), which asks again for those missing.
for attempt in 1 2 3 4; do
  wait_for 15 all_cached && break
  ((attempt < 4)) ||
    fail "Thunar did not have the four thumbnails made in 60 s; cached: $(cd "$thunar_home/.cache" && find thumbnails -type f)"
  echo "file_managers_test: a thumbnail is still missing after $((attempt * 15)) s; reloading the folder"
  xdotool windowfocus --sync "$window" key F5
done
geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '/Width:/ {print $NF}' <<<"$geometry")
height=$(awk '/Height:/ {print $NF}' <<<"$geometry")
shown() {
  import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage "$work/window.png" &&
    python3 "$here/pictures.py" onscreen "$work/window.png" >"$work/onscreen.log"
}
wait_for 20 shown || fail "Thunar's window does not show QUAD.ECG in colour and NOPAL.ECG in grey"
cat "$work/onscreen.log"
if [[ -n $screenshot ]]; then
  convert "$work/window.png" -strip -define png:compression-level=9 "$screenshot"
  echo "file_managers_test: Thunar's window is in $screenshot"
fi
echo "file_managers_test: every file manager's thumbnail as the model says"
