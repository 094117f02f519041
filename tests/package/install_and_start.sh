#!/usr/bin/env bash
# Builds the Debian package from a build tree, has lintian check it, installs
# it into a fresh root, checks what it puts where, and starts the installed
# program on a private X server until its main window appears.
# Usage: install_and_start.sh BUILD_DIR SITE_DIR (the web edition, packaged when built)
set -euo pipefail

build=$(cd "$1" && pwd)
site=$2
work=$(mktemp -d)
xvfb_pid='' program_pid=''
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# What the tools leave in the temporary folder (lintian does) goes with the rest.
mkdir "$work/tmp"
export TMPDIR=$work/tmp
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
# The program loads libcups at its first print, where dpkg-shlibdeps cannot see it.
printf '%s\n' "${depends[@]}" | grep -q '^ *libcups2\b' || fail "no dependency on libcups2"

# Lintian finds no error and no warning. The package carries its overrides
# (usr/share/lintian/overrides/tolem), each with the reason it cannot apply.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian"
fi
echo "lintian: clean"

# Installed into a fresh root: the program, its desktop entry, metainfo, MIME
# type, icons, manual page, shell completion and Debian documents.
root=$work/root
dpkg-deb -x "$deb" "$root"
program=usr/games/tolem
completion=$(pkg-config --variable=completionsdir bash-completion)/tolem
for file in $program \
            usr/share/applications/org.example.Tolem.desktop \
            usr/share/metainfo/org.example.Tolem.metainfo.xml \
            usr/share/mime/packages/org.example.Tolem.xml \
            usr/share/icons/hicolor/scalable/apps/org.example.Tolem.svg \
            usr/share/icons/hicolor/48x48/apps/org.example.Tolem.png \
            usr/share/icons/hicolor/256x256/apps/org.example.Tolem.png \
            usr/share/man/man6/tolem.6.gz \
            "${completion#/}" \
            usr/share/doc/tolem/copyright \
            usr/share/doc/tolem/changelog.Debian.gz; do
    [ -e "$root/$file" ] || fail "missing /$file"
done
# Start-up stays light: libcups is not among the libraries loaded at start.
readelf -d "$root/$program" | grep -q 'NEEDED.*libcups' && fail "the program names libcups as a start-up library"
[ -x "$root/$program" ] || fail "/$program is not executable"
desktop-file-validate "$root/usr/share/applications/org.example.Tolem.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Tolem.metainfo.xml" >/dev/null \
    || fail "metainfo"

# The changelog's latest entry is the package's version.
zcat "$root/usr/share/doc/tolem/changelog.Debian.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] \
    || fail "changelog version is not the package version"

# The MIME type: registered from the installed definition alone, found for a
# saved character by its name, a kind of JSON, with its Czech comment; the
# desktop entry opens it and the metainfo declares it.
type=application/x-tolem-postava
XDG_DATA_DIRS=$root/usr/share update-mime-database "$root/usr/share/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database"; }
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database complained"; }
echo '{"format": "tolem-postava", "verze": 1, "postava": {}, "vstup": {}}' >"$work/Bivoj.tolem"
# Without a desktop named, xdg-mime asks shared-mime-info through mimetype.
found=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$work/nowhere" XDG_DATA_DIRS="$root/usr/share" xdg-mime query filetype "$work/Bivoj.tolem")
[ "$found" = "$type" ] || fail "xdg-mime says $work/Bivoj.tolem is '$found', not $type"
grep -qx "$type application/json" "$root/usr/share/mime/subclasses" || fail "$type is no kind of application/json"
grep -q '<comment xml:lang="cs">' "$root/usr/share/mime/$type.xml" || fail "$type has no Czech comment"
update-desktop-database "$root/usr/share/applications"
grep -qx "$type=org.example.Tolem.desktop;" "$root/usr/share/applications/mimeinfo.cache" \
    || fail "the desktop entry does not open $type"
grep -q "<mediatype>$type</mediatype>" "$root/usr/share/metainfo/org.example.Tolem.metainfo.xml" \
    || fail "the metainfo does not declare $type"

# The manual page renders without a warning; the completion is valid bash.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/tolem.6.gz" >"$work/man.txt" 2>"$work/man.log" \
    || fail "man -l"
[ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "the manual page renders with warnings"; }
grep -q 'tolem generuj' "$work/man.txt" || fail "the manual page does not describe tolem generuj"
bash -n "$root/$completion" || fail "the completion is not valid bash"

# The installed command line, with no display at all.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/$program" --version) || fail "tolem --version"
upstream=$(dpkg-deb -f "$deb" Version); upstream=${upstream%-*}
[ "${version%%$'\n'*}" = "tolem $upstream" ] || fail "tolem --version printed '$version'"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/$program" generuj --rasa elf --povolani valecnik --uroven 6 \
    --semeno 1 --format text >"$work/postava.txt" || fail "tolem generuj"
grep -q '^Rasa  *Elf$' "$work/postava.txt" || fail "tolem generuj wrote no sheet of an elf"
echo "installed command line: $version, a character generated"

# The web edition goes into the package when scripts/web has made it; the
# installed program then finds it and serves it at a table.
if [ -f "$site/index.html" ]; then
    # The module's name carries its digest.
    for file in index.html 'tolem.*.wasm'; do
        compgen -G "$root/usr/share/tolem/site/$file" >/dev/null || fail "missing /usr/share/tolem/site/$file"
    done
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" "$root/$program" stul --adresa 127.0.0.1 \
        --druzina "$work/druzina.tolem" >"$work/stul.log" 2>&1 &
    table_pid=$!
    for _ in $(seq 100); do grep -q 'Ctrl+C' "$work/stul.log" && break; sleep 0.1; done
    kill -INT "$table_pid" 2>/dev/null
    wait "$table_pid" || { cat "$work/stul.log" >&2; fail "tolem stul did not serve the installed site"; }
    echo "installed table: the site served"
else
    echo "no web edition built (scripts/web --build-only): the package carries none"
fi

# The installed program opens its main window.
exec 3>"$work/display"
# Only the abstract socket: a socket file would leave /tmp/.X11-unix behind
# where nothing made it at boot, as in a container.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb "$root/$program" >"$work/tolem.log" 2>&1 &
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
