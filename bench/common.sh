# shellcheck shell=bash disable=SC2034  # sourced; run and profile use the variables set here
# Shared by bench/run and bench/profile: installs what the benchmark needs, builds Tamblo and the
# benchmark's own programs, and starts a private Xvfb through tests/xharness.py. Sourced from the
# repository's root directory.

log() { echo "bench: $*" >&2; }

root=$(pwd)
out="${root}/build/bench"
work=$(mktemp -d)
xharness() { python3 "${root}/tests/xharness.py" "$@"; }
cleanup() {
  [ ! -d "${work}/x" ] || xharness down --state "${work}/x"
  rm -rf "${work}"
}
trap cleanup EXIT

bash scripts/install-packages scripts/packages.txt bench/packages.txt >&2

# BENCH_TAMBLO=/path/to/tamblo measures another build (say, one with different link options) instead.
tamblo=${BENCH_TAMBLO:-}
if [ -z "${tamblo}" ]; then
  log "building Tamblo (linux preset)"
  tamblo="${root}/build/linux/src/tamblo"
  if ! { cmake --preset linux >/dev/null && cmake --build --preset linux --target tamblo -j "$(nproc)" >/dev/null; }; then
    log "Tamblo did not build; it is left out of this run"
  fi
fi
[ -x "${tamblo}" ] || { log "no Tamblo binary at '${tamblo}'; it is left out of this run"; tamblo=""; }

mkdir -p "${out}"
log "building the benchmark's own programs in ${out}"
cc=(gcc -O2 -Wall -Wextra)
"${cc[@]}" -o "${out}/mapwatch" bench/mapwatch.c -lXtst -lX11
"${cc[@]}" -o "${out}/floor" bench/floor.c -lX11
"${cc[@]}" -static -o "${out}/stamp" bench/stamp.c
read -r -a xft_flags <<<"$(pkg-config --cflags xft fontconfig)"
"${cc[@]}" -shared -fPIC -o "${out}/probe.so" bench/probe.c "${xft_flags[@]}" -ldl

# No window manager: the tool's own top-level window is the one that maps on the root window, with no
# reparenting and no window manager's latency in the figure; mapwatch gives it the focus itself.
display=$(xharness up --state "${work}/x" --dpi 96 --size 1280x1024)
export "${display}"
display_number=${DISPLAY#:}
log "Xvfb on ${DISPLAY}"
tamblo_title=$(xharness title main)
# A desktop session would have a bus; without one GTK tools try to reach D-Bus and fail fast.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

stampfile="${work}/started"
