#!/usr/bin/env bash
# Starts the program as a new user would, in an empty folder under a virtual X display:
# a window titled "Dunkora Recomp" must open, and Escape in the main menu must quit it with
# exit status 0 after writing the settings file.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"

cat > "$work/session.sh" <<'INNER'
set -u
cd "$1"
SDL_AUDIODRIVER=dummy ./dunkora_recomp &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Dunkora Recomp$' | head -n 1)
if [ -z "$window" ]; then echo "no window titled 'Dunkora Recomp'"; kill $pid; exit 1; fi
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "the program did not quit on Escape"; kill $pid; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
[ -f dunkora_recomp.ini ] || { echo "no settings file written"; exit 1; }
echo "window opened, Escape quit with status 0"
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/session.sh" "$work"
