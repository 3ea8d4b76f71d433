#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then the installed program is
# started by name from another folder, as a desktop entry starts it, and must
# reach its main window with the helpers and capture modules of its own folder.
#   install-test.sh <build folder>      (inside tools/test-session)
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ombrilo-install.XXXXXX")
prefix=$work/prefix
pid=
# cmake --install always writes its list of installed files into the build
# folder: the list of a real install there must survive this test's.
manifest=$build/install_manifest.txt
saved=
[ -e "$manifest" ] && saved=$work/install_manifest.saved && cp -p "$manifest" "$saved"
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  if [ -n "$saved" ]; then mv -f "$saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }

# The program, reached through bin/, lives in its own folder with its helpers.
[ -L "$prefix/bin/ombrilo" ] || fail "bin/ombrilo is not a link"
program=$(readlink -f "$prefix/bin/ombrilo")
folder=$(dirname "$program")
case "$folder" in "$prefix"/lib*/ombrilo) ;; *) fail "program folder $folder";; esac
for f in ombrilo VexoSetupLoading ombrilo-graphics-check; do
  [ -x "$folder/$f" ] || fail "$f missing from $folder"
done
# Nothing but the program and its helpers: no test, benchmark or stand-in.
extra=$(find "$prefix" -type f -perm -u+x ! -name '*.so' | grep -vE "/(ombrilo|VexoSetupLoading|ombrilo-graphics-check)\$")
[ -z "$extra" ] || fail "programs that are not the recorder's: $extra"
for m in "$build"/bin/CaptureModule/*.so; do
  [ -f "$folder/CaptureModule/$(basename "$m")" ] || fail "capture module $(basename "$m") not installed"
done

# Desktop entry and icons in the standard places.
desktop=$prefix/share/applications/ombrilo.desktop
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=ombrilo' "$desktop" || fail "desktop entry does not start ombrilo"
grep -qx 'Icon=ombrilo' "$desktop" || fail "desktop entry names another icon"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
# The software centre's record; the id is the desktop file's, which is not in
# reverse-DNS form because the project owns no domain to name it after.
metainfo=$prefix/share/metainfo/ombrilo.metainfo.xml
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "metainfo does not validate"; }
manpage=$prefix/share/man/man1/ombrilo.1
[ -f "$manpage" ] || fail "no manual page"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "manual page warnings: $man_warnings"
svg=$prefix/share/icons/hicolor/scalable/apps/ombrilo.svg
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg" or r.get("viewBox") != "0 0 256 256")' "$svg" 2>/dev/null ||
  fail "no scalable icon at $svg"
for n in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/ombrilo.png
  size=$(identify -format '%wx%h' "$icon" 2>/dev/null)
  [ "$size" = "${n}x${n}" ] || fail "icon $icon is '$size'"
done

version=$(cd / && PATH=$prefix/bin:$PATH ombrilo --version)
[ "$version" = "ombrilo 4.0.1" ] || fail "--version said '$version'"
grep -q "<release version=\"${version#ombrilo }\"" "$metainfo" || fail "metainfo does not name release ${version#ombrilo }"
[ "$failed" = 0 ] || exit 1

# A first run (no settings yet, so the graphics check runs its helper too),
# started by name from the home folder.
cd "$HOME"
PATH=$prefix/bin:$PATH ombrilo >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
win=
for _ in $(seq 600); do
  win=$(xdotool search --onlyvisible --name '^Vornhal Screen Recorder$' 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$win" ]; then
  fail "the installed program showed no main window"
  xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null
  cat "$work/stderr.txt" >&2
  exit 1
fi
grep -q "$folder/CaptureModule/capture-x11.so" "/proc/$pid/maps" || fail "capture modules not loaded from $folder"
# The desktop matches the running window to its entry by WM_CLASS.
wm_class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)".*/\1/p')
grep -qx "StartupWMClass=$wm_class" "$desktop" || fail "StartupWMClass is not the window's class '$wm_class'"
grep "$build/bin" "/proc/$pid/maps" >&2 && fail "the installed program loaded files of the build tree"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc after SIGTERM"
[ -s "$work/stdout.txt" ] && fail "the program wrote to stdout: $(head -c 300 "$work/stdout.txt")"
[ "$failed" = 0 ] || { cat "$work/stderr.txt" >&2; exit 1; }
echo "installed program ran from $folder"
