#!/usr/bin/env bash
# Runs a Windows program of the host's cross build under wine, bounded in time.
#
#   run-under-wine.sh [--display] [--timeout SECONDS] [--log-pixels DPI[,DPI...]] program.exe [arguments...]
#
# WINEPREFIX defaults to a "wineprefix" folder beside the program's bin folder; it is created and
# initialised once (serialised by a lock, so parallel runs may share it). --display starts Xvfb
# on a free display for programs that open windows, unless DISPLAY is already set; that Xvfb and
# the prefix's wine server are stopped when the program ends. --log-pixels runs the program once
# for each DPI, after setting the DPI that wine reports to new processes (HKCU\Control Panel\
# Desktop\LogPixels), and tells the program the DPI in QUILLORA_LOG_PIXELS; the wine server stays
# up between the runs. That is a registry change: give such runs a prefix of their own.
set -euo pipefail

display=0
limit=120
log_pixels=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --display) display=1; shift ;;
    --timeout) limit="$2"; shift 2 ;;
    --log-pixels) log_pixels="$2"; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 1 ]] || { echo "usage: $0 [--display] [--timeout S] [--log-pixels DPI,...] program.exe [args...]" >&2; exit 64; }
[[ -z "$log_pixels" || "$log_pixels" =~ ^[0-9]+(,[0-9]+)*$ ]] ||
  { echo "run-under-wine: --log-pixels needs numbers separated by commas" >&2; exit 64; }
program="$1"; shift

wine_bin="$(command -v wine || true)"
[[ -n "$wine_bin" ]] || { echo "run-under-wine: wine is not installed" >&2; exit 127; }

export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$program")/.." && pwd)/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [[ ! -f "$WINEPREFIX/.quillora-ready" ]]; then
    timeout 180 wine wineboot -i >/dev/null 2>&1 || true
    # Without a window manager on Xvfb, wine would wait 2 s on every hidden managed window.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    touch "$WINEPREFIX/.quillora-ready"
  fi
) 9>"$WINEPREFIX.lock"

xvfb_pid=""
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [[ $display -eq 1 && -z "${DISPLAY:-}" ]]; then
  command -v Xvfb >/dev/null || { echo "run-under-wine: Xvfb is not installed" >&2; exit 127; }
  # Xvfb picks a free display itself and names it once it listens: runs that start at the same
  # time (other tests, other build folders) never end up on one display, which the first to end
  # would take down.
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [[ "$(wc -l < "$display_file")" -ge 1 ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  number="$(head -n 1 "$display_file" | tr -dc '0-9')"
  rm -f "$display_file"
  if [[ -z "$number" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    echo "run-under-wine: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":${number}"
  # A wine server left from an earlier run would keep its desktop on another (or no) display.
  wineserver -k >/dev/null 2>&1 || true
fi

run_program() {
  local code=0
  timeout --kill-after=5 "$limit" wine "$program" "$@" || code=$?
  [[ $code -eq 124 ]] && echo "run-under-wine: $(basename "$program") did not finish within ${limit}s" >&2
  return $code
}

status=0
if [[ -z "$log_pixels" ]]; then
  run_program "$@" || status=$?
else
  for dpi in ${log_pixels//,/ }; do
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
      { echo "run-under-wine: cannot set LogPixels to $dpi" >&2; exit 1; }
    echo "run-under-wine: $(basename "$program") at LogPixels $dpi"
    code=0
    QUILLORA_LOG_PIXELS="$dpi" run_program "$@" || code=$?
    [[ $status -ne 0 ]] || status=$code
  done
fi
exit "$status"
