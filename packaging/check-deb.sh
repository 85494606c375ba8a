#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it with apt, starts
# the installed program, then removes the package again. Run as root, on a
# machine where geocollecteur is not installed otherwise.
#
# usage: packaging/check-deb.sh <build folder>
set -euo pipefail
build=$(cd "${1:?usage: check-deb.sh <build folder>}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Status}' geocollecteur 2>/dev/null | grep -q "install ok installed"; then
    echo "check-deb: geocollecteur is already installed here; remove it first" >&2
    exit 1
fi

cd "$build"
rm -f geocollecteur_*.deb
cpack -G DEB
debs=(geocollecteur_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-deb: no single package built" >&2; exit 1; }
deb=$build/${debs[0]}
echo "check-deb: built $deb"

# Dependencies: the linked libraries (found by dpkg-shlibdeps) and the
# plugins and catalogue the linker cannot see; no Leaflet, which is compiled in.
depends=$(dpkg-deb -f "$deb" Depends)
echo "check-deb: Depends: $depends"
for package in libqt6webenginewidgets6 libqt6widgets6 libqt6svg6 qt6-translations-l10n; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || { echo "check-deb: does not depend on $package" >&2; exit 1; }
done
if grep -q libjs-leaflet <<<"$depends"; then
    echo "check-deb: depends on libjs-leaflet, which is compiled in" >&2
    exit 1
fi

# Debian's own checker: any error fails the check; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "check-deb: lintian found no error"

work=$(mktemp -d)
installed=0
cleanup() {
    status=$?
    if [ "$installed" = 1 ]; then
        apt-get remove -y -o DPkg::Lock::Timeout=300 geocollecteur || status=1
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

apt-get install -y -o DPkg::Lock::Timeout=300 "$deb"
installed=1
program=$(command -v geocollecteur)
[ "$program" = /usr/bin/geocollecteur ] || { echo "check-deb: installed as $program" >&2; exit 1; }
desktop-file-validate /usr/share/applications/geocollecteur.desktop
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    [ -s /usr/share/icons/hicolor/$size/apps/geocollecteur.png ] || { echo "check-deb: no $size icon" >&2; exit 1; }
done
[ -s /usr/share/icons/hicolor/scalable/apps/geocollecteur.svg ]
[ -s /usr/share/doc/geocollecteur/copyright ]

# The installed program, offscreen: it must stay up for five seconds.
mkdir -p "$work/home"
HOME=$work/home QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 GEOCOLLECTEUR_GEOCODER=off \
    "$program" >"$work/offscreen.log" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "check-deb: the installed program ended with status $status within 5 s:" >&2
    cat "$work/offscreen.log" >&2
    exit 1
fi
kill "$pid"
wait "$pid" || true
if grep -Ei "fatal|could not load the qt platform|terminate called|segmentation" "$work/offscreen.log" >&2; then
    echo "check-deb: the installed program reported a fatal error" >&2
    exit 1
fi
echo "check-deb: the installed program stayed up offscreen"

# Its main window, read through AT-SPI on a private X server: the window and
# its controls exist, with its icon.
HOME=$work/home QTWEBENGINE_DISABLE_SANDBOX=1 GEOCOLLECTEUR_GEOCODER=off \
    dbus-run-session -- /usr/bin/python3 "$source/tests/desktop/atspi_check.py" --window-icon -- "$program"

apt-get remove -y -o DPkg::Lock::Timeout=300 geocollecteur
installed=0
if [ -e /usr/bin/geocollecteur ]; then
    echo "check-deb: /usr/bin/geocollecteur left behind after removal" >&2
    exit 1
fi
echo "check-deb: package built, installed, started and removed"
