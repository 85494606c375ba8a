#!/bin/sh
# Installs, on Debian 12, whatever the build, the program and its tests need
# and the machine lacks. Run as root.
set -eu
export DEBIAN_FRONTEND=noninteractive

packages="
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libquazip1-qt6-dev
  libsqlite3-dev zlib1g-dev
  libjs-leaflet libjs-leaflet.markercluster fonts-liberation2
  gpsbabel gdal-bin python3 python3-gpxpy
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-utils dbus at-spi2-core python3-pyatspi
  desktop-file-utils appstream lintian
"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node.js and npm compile the offline gazetteer; a Node.js installed some
# other way (with its own npm) serves as well.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing="$missing nodejs npm"
fi

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  apt-get update
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing
fi
