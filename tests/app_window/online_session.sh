#!/usr/bin/env bash
# Plays an online game with COUNT copies of the real program under the current X display,
# driven by keys as a user would: program 0 opens the online menu with N and hosts, the
# others type 127.0.0.1 and join, the host starts, everybody plays; then the program in
# slot KILL is killed and the others are watched until they give up on it. Window captures
# land in SHOTS; the test reads them.
#
# Usage: online_session.sh WORK COUNT SHOTS KILL
# WORK holds p0 ... p(COUNT-1), each a program folder with its settings and data.
# KILL is the slot of the client killed at the end.
set -u
work=$1
count=$2
shots=$3
kill_slot=$4
unset SDL_VIDEODRIVER  # the test suite's headless default: these want the X display
export SDL_AUDIODRIVER=dummy
mkdir -p "$shots"

pids=()
wids=()
finish() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap finish EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

focus() { xdotool windowfocus --sync "${wids[$1]}" 2>/dev/null || true; }
key() {
    local i=$1
    shift
    focus "$i"
    xdotool key --window "${wids[$i]}" "$@"
    sleep 0.4
}
hold() {  # program, key, seconds
    focus "$1"
    xdotool keydown --window "${wids[$1]}" "$2"
    sleep "$3"
    xdotool keyup --window "${wids[$1]}" "$2"
}
shot() { import -window "${wids[$1]}" "$shots/$2.png"; }
title() { xdotool getwindowname "${wids[$1]}"; }
# Waits until program i's title matches, at most the given seconds.
wait_title() {
    local i=$1 pattern=$2 limit=$3
    for _ in $(seq $((limit * 5))); do
        [[ "$(title "$i")" =~ $pattern ]] && return 0
        sleep 0.2
    done
    fail "program $i: title '$(title "$i")' never matched '$pattern'"
}

start() {
    local i=$1
    # A file "poke" in a program's folder arms its test-only memory poke (the desync test).
    (cd "$work/p$i" && { [ -f poke ] && export DUNKORA_TEST_POKE="$(cat poke)"; exec ./dunkora_recomp; }) &
    pids[i]=$!
    # The new window is the one named so that is not known yet, and still there a moment later:
    # the program may replace its first window (an OpenGL window given up for the renderer).
    local w=""
    for _ in $(seq 150); do
        for candidate in $(xdotool search --name '^Dunkora Recomp$' 2>/dev/null); do
            [[ " ${wids[*]} " == *" $candidate "* ]] || w=$candidate
        done
        if [ -n "$w" ]; then
            sleep 0.5
            xdotool getwindowname "$w" > /dev/null 2>&1 && break
            w=""
        fi
        sleep 0.2
    done
    [ -n "$w" ] || fail "program $i opened no window"
    wids[i]=$w
    # Side by side, so that no window covers another in the captures.
    xdotool windowmove --sync "$w" $(((i % 2) * 420)) $(((i / 2) * 340)) 2>/dev/null ||
        xdotool windowmove "$w" $(((i % 2) * 420)) $(((i / 2) * 340))
    sleep 1
}

# The host: N leads from the main menu to the online menu, Return on its first row hosts.
start 0
key 0 n
shot 0 online_menu
key 0 Return

# The clients: the join row, Return starts typing (no host yet), the address, Return joins.
for ((i = 1; i < count; i++)); do
    start "$i"
    key "$i" n
    key "$i" Down
    key "$i" Return
    focus "$i"
    xdotool type --window "${wids[i]}" --delay 60 "127.0.0.1"
    [ "$i" = 1 ] && shot 1 online_menu_typing
    key "$i" Return
done
sleep 2
shot 0 lobby_host
shot 1 lobby_client

key 0 Return
for ((i = 0; i < count; i++)); do wait_title "$i" '\[ONLINE\]$' 60; done

# Play: each player holds a few of the first player's keys in turn.
hold 0 Right 1.5
hold 1 z 1
[ "$count" -gt 2 ] && hold 2 Up 1
[ "$count" -gt 3 ] && hold 3 x 1
hold 0 Left 1
sleep 8
for ((i = 0; i < count; i++)); do shot "$i" "playing_$i"; done

kill -9 "${pids[kill_slot]}"
sleep 8
for ((i = 0; i < count; i++)); do
    [ "$i" = "$kill_slot" ] && continue
    title "$i" > "$shots/title_before_10s_$i.txt"
done
# The host gives the player up after 10 s of silence; the notice then stays for 6 s.
sleep 3.5
for ((i = 0; i < count; i++)); do
    [ "$i" = "$kill_slot" ] && continue
    shot "$i" "after_kill_$i"
    title "$i" > "$shots/title_after_kill_$i.txt"
done
# Everybody left is back in the main menu; Escape there quits.
for ((i = 0; i < count; i++)); do
    [ "$i" = "$kill_slot" ] && continue
    key "$i" Escape
done
for ((i = 0; i < count; i++)); do
    [ "$i" = "$kill_slot" ] && continue
    for _ in $(seq 100); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    kill -0 "${pids[i]}" 2>/dev/null && fail "program $i did not quit"
done
exit 0
