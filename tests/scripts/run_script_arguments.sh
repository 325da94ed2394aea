#!/bin/bash
# The scripts' argument checks come before any work: every script prints its
# usage for --help and exits 0, refuses a wrong word with its usage (exit 2)
# without repeating the word as it stands, and the demo scripts refuse a
# display that does not answer with a message that says so (exit 1). The
# scripts run from a copy of scripts/ with every program that does work
# (package tools, builds, namespaces, X servers) replaced by a stub that
# records its call, so a script that starts working is caught before it
# does anything.
# Usage: run_script_arguments.sh <source dir>
# Exit 77 (skipped) when xdpyinfo is missing.
set -u
SOURCE=$1
command -v xdpyinfo >/dev/null || { echo "xdpyinfo missing: skipped"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tree" "$WORK/stubs"
cp -r "$SOURCE/scripts" "$WORK/tree/"
RECORD="$WORK/record"
for tool in apt-get apt sudo dpkg dpkg-query npm cmake ninja ctest ccache clang++ unshare \
    ip Xvfb openbox xdotool xprop import convert compare clang-format shellcheck git; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$RECORD" >"$WORK/stubs/$tool"
    chmod +x "$WORK/stubs/$tool"
done
# A display number with no X server behind it.
number=990
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
done
NO_SERVER=":$number"
FAILED=0

# run <script> [arguments]: runs it from the copy, with the stubs first on
# the path, no display platform chosen and the settings of RUN_ENV (env's
# arguments); sets STATUS, OUT, ERR.
RUN_ENV=()
run() {
    local script=$1
    shift
    : >"$RECORD"
    (cd "$WORK" && env -u QT_QPA_PLATFORM -u KOZU_SHOT -u WAYLAND_DISPLAY "${RUN_ENV[@]}" \
        PATH="$WORK/stubs:$PATH" bash "tree/scripts/$script" "$@" \
        >"$WORK/out" 2>"$WORK/err" </dev/null)
    STATUS=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
}

# verdict <case>: the case passes when PROBLEMS is empty; a work program
# that was called is a problem too.
PROBLEMS=()
verdict() {
    if [ -s "$RECORD" ]; then
        PROBLEMS+=("it did work: $(head -c 200 "$RECORD" | tr "\n" ";")")
    fi
    if [ ${#PROBLEMS[@]} -eq 0 ]; then
        echo "ok   $1"
    else
        echo "FAIL $1 (exit $STATUS): ${PROBLEMS[*]}"
        echo "  stdout: ${OUT:0:300}"
        echo "  stderr: ${ERR:0:300}"
        FAILED=1
    fi
    PROBLEMS=()
}

# Every script that is run (not sourced): --help prints its usage; so does
# -h, tried on both kinds of argument checks (words, options).
helps=()
for path in "$SOURCE"/scripts/*.sh; do
    head -n 1 "$path" | grep -q '^#!' && helps+=("$(basename "$path")|--help")
done
helps+=("run-demo.sh|-h" "with-xserver.sh|-h")
for entry in "${helps[@]}"; do
    IFS='|' read -r script flag <<<"$entry"
    run "$script" "$flag"
    [ "$STATUS" = 0 ] || PROBLEMS+=("exit status is not 0")
    [[ $OUT == *"Usage: scripts/$script"* ]] || PROBLEMS+=("no usage on stdout")
    verdict "$script $flag"
done

# Wrong words: refused with the usage, before any work. A word that is a
# command or holds a control character is not repeated as it stands.
hostile='x;touch pwned'
escape=$'--\e[2J'
refusals=(
    "run-demo.sh|$hostile"
    "run-demo.sh|linux|extra"
    "run-client.sh|$hostile"
    "client-screenshots.sh|bogus"
    "setting-pages-screenshots.sh|bogus"
    "about-screenshots.sh|--bogus"
    "mainwindow-screenshots.sh|a|b|c|d"
    "tonecurve-screenshots.sh|a|b|c"
    "with-xserver.sh|$escape|true"
    "with-xserver.sh|--screen|big|true"
    "with-xserver.sh"
    "configure.sh"
    "configure.sh|bogus"
    "configure.sh|linux|Fast"
    "fuzz.sh|soon"
    "run-tests.sh|bogus"
    "skin-shots.sh|bogus"
    "skin-shots.sh|take|one"
    "install-deps.sh|bogus"
    "check-sources.sh|bogus"
    "test.sh|bogus"
)
for entry in "${refusals[@]}"; do
    IFS='|' read -r -a words <<<"$entry"
    run "${words[@]}"
    [ "$STATUS" = 2 ] || PROBLEMS+=("exit status is not 2")
    [[ $ERR == *"Usage: scripts/${words[0]}"* ]] || PROBLEMS+=("no usage on stderr")
    [[ $ERR != *"$hostile"* && $ERR != *$'\e'* ]] || PROBLEMS+=("a word repeated as it stands")
    verdict "$(printf '%q ' "${words[@]}")refused"
done

# The demo scripts on a display that does not answer, or without one: a
# message that says so and how to get one.
for entry in "run-demo.sh|$NO_SERVER|does not answer" "run-demo.sh|-|DISPLAY is not set" \
    "run-client.sh|$NO_SERVER|does not answer" "run-client.sh|-|DISPLAY is not set"; do
    IFS='|' read -r script display text <<<"$entry"
    if [ "$display" = - ]; then
        RUN_ENV=(-u DISPLAY)
    else
        RUN_ENV=(DISPLAY="$display")
    fi
    run "$script" linux
    [ "$STATUS" = 1 ] || PROBLEMS+=("exit status is not 1")
    [[ $ERR == *"$text"* ]] || PROBLEMS+=("the message does not say \"$text\"")
    [[ $ERR == *"scripts/with-xserver.sh --screen"*"/$script linux"* ]] ||
        PROBLEMS+=("no suggestion of a virtual X server")
    verdict "$script with DISPLAY $display"
done
exit "$FAILED"
