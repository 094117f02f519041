#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it into a fresh root,
# checks what it puts where, and starts the installed program on a private X
# server until its main window appears. Usage: install_and_start.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
xvfb_pid= program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null) || fail "cpack"
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = tolem ] || fail "package name"

# Every dependency names a package that this machine has installed.
IFS=',' read -ra depends <<< "$(dpkg-deb -f "$deb" Depends)"
for depend in "${depends[@]}"; do
    name=$(echo "$depend" | sed -e 's/(.*)//' -e 's/ //g')
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' \
        || fail "dependency $name is not installed"
done

# Installed into a fresh root: the program, its desktop entry, metainfo and icons.
root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/tolem \
            usr/share/applications/org.example.Tolem.desktop \
            usr/share/metainfo/org.example.Tolem.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.example.Tolem.svg \
            usr/share/icons/hicolor/48x48/apps/org.example.Tolem.png \
            usr/share/icons/hicolor/256x256/apps/org.example.Tolem.png; do
    [ -e "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/bin/tolem" ] || fail "/usr/bin/tolem is not executable"
desktop-file-validate "$root/usr/share/applications/org.example.Tolem.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Tolem.metainfo.xml" >/dev/null \
    || fail "metainfo"

# The installed command line, with no display at all.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tolem" --version) || fail "tolem --version"
[ "$version" = "tolem $(dpkg-deb -f "$deb" Version)" ] || fail "tolem --version printed '$version'"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tolem" generuj --rasa elf --povolani valecnik --uroven 6 \
    --semeno 1 --format text >"$work/postava.txt" || fail "tolem generuj"
grep -q '^Rasa  *Elf$' "$work/postava.txt" || fail "tolem generuj wrote no sheet of an elf"
echo "installed command line: $version, a character generated"

# The installed program opens its main window.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb "$root/usr/bin/tolem" >"$work/tolem.log" 2>&1 &
program_pid=$!
for _ in $(seq 150); do
    # The icon may be set a moment after the window is mapped.
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tolem 1.0"/ {print $1; exit}')
    if [ -n "$window" ] && xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q '_NET_WM_ICON(CARDINAL) = '; then
        kill -0 "$program_pid" || fail "tolem exited"
        echo "main window appeared, with its icon"
        exit 0
    fi
    kill -0 "$program_pid" 2>/dev/null || { cat "$work/tolem.log" >&2; fail "tolem exited before its window appeared"; }
    sleep 0.1
done
fail "no main window with an icon within 15 s"
