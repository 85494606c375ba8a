#!/bin/sh
# Starts the program where the environment is poor: LANG=C, no
# XDG_RUNTIME_DIR, a read-only home folder and no icon theme at all. It must
# start and stay up offscreen, and on an X server show its window in French,
# with its icon, to the accessibility bus.
#
# usage: bad_environment.sh <program> <atspi_check.py>
set -eu
program=$1
harness=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home" "$work/share"
chmod 0555 "$home"

# ro-home DIR COMMAND...: runs COMMAND (in the same process) with DIR
# read-only. File modes do not stop root, so root gets a read-only bind mount
# in a mount namespace of its own.
cat >"$work/ro-home" <<'WRAPPER'
#!/bin/sh
dir=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
exec unshare --mount --propagation private \
    sh -c 'dir=$1; shift; mount --bind -o ro "$dir" "$dir" && exec "$@"' ro-home "$dir" "$@"
WRAPPER
chmod +x "$work/ro-home"

# The poor environment, applied to the program only.
unset_vars=""
for name in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p') LANGUAGE XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME; do
    unset_vars="$unset_vars -u $name"
done
# shellcheck disable=SC2086
set -- "$work/ro-home" "$home" env $unset_vars HOME="$home" LANG=C XDG_DATA_DIRS="$work/share" \
    QTWEBENGINE_DISABLE_SANDBOX=1 GEOCOLLECTEUR_GEOCODER=off "$program"

# The premise: the home folder really refuses writes, root's included.
if ! "$work/ro-home" "$home" sh -c '! touch "$1/probe" 2>/dev/null' probe "$home" 2>/dev/null; then
    echo "FAIL: cannot make a read-only home folder here" >&2
    exit 1
fi

echo "Offscreen: the program must stay up for 5 s"
QT_QPA_PLATFORM=offscreen "$@" >"$work/offscreen.log" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    echo "FAIL: the program ended with status $status within 5 s:" >&2
    cat "$work/offscreen.log" >&2
    exit 1
fi
kill "$pid"
wait "$pid" || true
if grep -E -i "fatal|could not load the qt platform|terminate called|segmentation" "$work/offscreen.log" >&2; then
    echo "FAIL: the program reported a fatal error" >&2
    exit 1
fi

echo "X server: the window, in French, with its icon"
dbus-run-session -- /usr/bin/python3 "$harness" --window-icon --file-dialog -- "$@"
