# shellcheck shell=bash disable=SC2034  # sourced; run and profile use the variables set here
# Shared by bench/run and bench/profile: installs what the benchmark needs, builds Tamblo and the
# benchmark's own programs, and starts a private Xvfb through tests/xharness.py. Sourced from the
# repository's root directory.

log() { echo "bench: $*" >&2; }

root=$(pwd)
out="${root}/build/bench"
work=$(mktemp -d)
xharness() { python3 "${root}/tests/xharness.py" "$@"; }
bus_pid=""
launcher_pid=""
cleanup() {
  for pid in "${launcher_pid}" "${bus_pid}"; do
    if [ -n "${pid}" ]; then kill "${pid}" 2>/dev/null || true; fi
  done
  [ ! -d "${work}/x" ] || xharness down --state "${work}/x"
  rm -rf "${work}"
}
trap cleanup EXIT

bash scripts/install-packages scripts/packages-build.txt scripts/packages-test.txt bench/packages.txt >&2

# BENCH_TAMBLO=/path/to/tamblo measures another build (say, one with different link options) instead.
tamblo=${BENCH_TAMBLO:-}
if [ -z "${tamblo}" ]; then
  log "building Tamblo (linux preset)"
  tamblo="${root}/build/linux/src/tamblo"
  if ! { cmake --preset linux >/dev/null && cmake --build --preset linux --target tamblo tamblo_x11 tamblo_a11y -j "$(nproc)" >/dev/null; }; then
    log "Tamblo did not build; it is left out of this run"
  fi
fi
[ -x "${tamblo}" ] || { log "no Tamblo binary at '${tamblo}'; it is left out of this run"; tamblo=""; }

mkdir -p "${out}"
log "building the benchmark's own programs in ${out}"
cc=(gcc -O2 -Wall -Wextra)
"${cc[@]}" -o "${out}/mapwatch" bench/mapwatch.c -lXtst -lXdamage -lX11
"${cc[@]}" -o "${out}/floor" bench/floor.c -lX11
"${cc[@]}" -static -o "${out}/stamp" bench/stamp.c
read -r -a xft_flags <<<"$(pkg-config --cflags xft fontconfig)"
read -r -a xft_libs <<<"$(pkg-config --libs xft fontconfig)"
"${cc[@]}" -o "${out}/floorxft" bench/floorxft.c "${xft_flags[@]}" "${xft_libs[@]}" -lX11
"${cc[@]}" -shared -fPIC -o "${out}/probe.so" bench/probe.c "${xft_flags[@]}" -ldl

# No window manager: the tool's own top-level window is the one that maps on the root window, with no
# reparenting and no window manager's latency in the figure; mapwatch gives it the focus itself.
display=$(xharness up --state "${work}/x" --dpi 96 --size 1280x1024)
export "${display}"
display_number=${DISPLAY#:}
log "Xvfb on ${DISPLAY}"
tamblo_title=$(xharness title main)
unset WAYLAND_DISPLAY

source bench/caches.sh

# A session bus of its own, with its runtime directory and the accessibility bus's launcher, as a desktop
# session has; BENCH_A11Y=on (default off) turns assistive technology on, as while a screen reader runs.
case "${BENCH_A11Y:=off}" in
  off | on) ;;
  *) log "BENCH_A11Y must be off or on"; exit 2 ;;
esac
export XDG_RUNTIME_DIR="${work}/runtime"
mkdir -m 700 "${XDG_RUNTIME_DIR}"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"${work}/bus" 4>"${work}/bus.pid" 2>/dev/null
bus_pid=$(head -n1 "${work}/bus.pid")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "${work}/bus")
# The launcher's settings stay in memory, so the user's are untouched.
GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true" && break
  sleep 0.05
done
if [ "${BENCH_A11Y}" = on ]; then
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
fi
log "session bus with the accessibility bus's launcher, assistive technology ${BENCH_A11Y}"

stampfile="${work}/started"
