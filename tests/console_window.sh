#!/bin/sh
# The Windows program in a console of its own (what a double click in
# Explorer gives it): Wine makes one for a program started on a terminal.
# It must end by asking for Enter and wait for it, also with files dropped on
# it (their paths as arguments); with input redirected it must not. Usage: console_window.sh EMULATOR... PROGRAM
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-console-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '%s\n' '2025.0 SMALL 01/01/25' '  1  0  -1.5' '9999' > "$scratch/abc.cof"

# The command line for script(1), each word quoted.
command=""
for word in "$@"; do
    command="$command '$word'"
done

# The screen's text, without terminal control sequences and spacing.
screen() {
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$1" | tr -d ' \r\n'
}

# Runs the program in a console of its own, typed to from standard input:
# its screen goes to the file $1, the seconds it ran to the file elapsed.
# The other arguments are the program's.
in_console() {
    out=$1
    shift
    start=$(date +%s)
    status=0
    script -qec "$command $*" /dev/null > "$out" || status=$?
    echo $(( $(date +%s) - start )) > elapsed
    return "$status"
}

fail() {
    echo "console_window: $*" >&2
    exit 1
}

# Typed: the name, then Enter only 6 seconds later.
# The time is the program's, not that of the typing.
cd "$scratch"
(sleep 2; printf 'abc\r'; sleep 6; printf '\r'; sleep 1) |
    in_console own.out || fail "exit status $? in its own console"
elapsed=$(cat elapsed)
screen own.out | grep -q 'abcmodelisnowready' || fail "no closing messages: $(screen own.out)"
screen own.out | grep -q 'PressEntertoclosethiswindow\.$' ||
    fail "no question before closing: $(screen own.out)"
[ "$elapsed" -ge 7 ] || fail "ended after ${elapsed}s without waiting for Enter"
[ -f abc.pdb ] || fail "no database file"
rm abc.pdb

# Typed ahead: an Enter more than the name asks for, before the question.
# It is not the answer: the window waits for an Enter of its own.
(sleep 2; printf 'abc\r\r'; sleep 5; printf '\r'; sleep 1) |
    in_console ahead.out || fail "exit status $? with an Enter typed ahead"
elapsed=$(cat elapsed)
screen ahead.out | grep -q 'abcmodelisnowready' || fail "no closing messages: $(screen ahead.out)"
[ "$elapsed" -ge 6 ] || fail "an Enter typed ahead closed the window after ${elapsed}s"
rm abc.pdb

# A long line typed (as a path dragged into the window is): whatever is
# made of it, the window then waits for its own Enter.
long="abc.cof"
while [ ${#long} -lt 60 ]; do long="./$long"; done
(sleep 2; printf '"%s"\r' "$long"; sleep 4; printf '\r'; sleep 1) | in_console long.out || true
elapsed=$(cat elapsed)
screen long.out | grep -q 'PressEntertoclosethiswindow\.$' ||
    fail "no question after a long line: $(screen long.out)"
[ "$elapsed" -ge 5 ] || fail "a long line closed the window after ${elapsed}s"
rm -f abc.pdb

# Files dropped on the program in Explorer: their paths as arguments, in a
# console of its own. It converts them, then waits for Enter too.
(sleep 4; printf '\r'; sleep 1) |
    in_console dropped.out abc.cof || fail "exit status $? with a file dropped"
elapsed=$(cat elapsed)
screen dropped.out | grep -q 'abcmodelisnowready' || fail "no closing messages: $(screen dropped.out)"
screen dropped.out | grep -q 'Available' && fail "a listing with a file dropped: $(screen dropped.out)"
screen dropped.out | grep -q 'PressEntertoclosethiswindow\.$' ||
    fail "no question before closing with a file dropped: $(screen dropped.out)"
[ "$elapsed" -ge 4 ] || fail "ended after ${elapsed}s with a file dropped, without waiting for Enter"
[ -f abc.pdb ] || fail "no database file from the file dropped"
rm abc.pdb

# Redirected input: the same console, but nobody there to answer.
printf 'abc\n' > typed
script -qec "$command < typed" /dev/null < /dev/null > redirected.out ||
    fail "exit status $? with redirected input"
screen redirected.out | grep -q 'abcmodelisnowready' ||
    fail "no closing messages: $(screen redirected.out)"
if screen redirected.out | grep -q 'PressEnter'; then
    fail "asked for Enter with redirected input"
fi
echo "console_window: waits in a console of its own for an Enter of its own, with or without files dropped, not with redirected input"
