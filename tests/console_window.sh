#!/bin/sh
# The Windows program in a console of its own (what a double click in
# Explorer gives it): Wine makes one for a program started on a terminal.
# It must end by asking for Enter and wait for it, also with files dropped on
# it (their paths as arguments); with input redirected it must not. Usage: console_window.sh EMULATOR... PROGRAM
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-console-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '%s\n' '2025.0 SMALL 01/01/25' '  1  0  -1.5' '9999' > "$scratch/abc.cof"

# The command line for script(1), each word quoted; the emulator's words
# alone, and the program's path on Wine's drive Z:, for cmd.exe.
command=""
emulator=""
program=""
for word in "$@"; do
    [ -z "$command" ] || emulator="$emulator '$program'"
    program=$word
    command="$command '$word'"
done
windows_program="Z:$(printf '%s' "$program" | tr / '\\')"

# The screen's text, without terminal control sequences and spacing.
screen() {
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$1" | tr -d ' \r\n'
}

# Runs the command line $2 in a console of its own, typed to from standard
# input: its screen goes to the file $1, the seconds it ran to the file
# elapsed.
in_console_of() {
    start=$(date +%s)
    status=0
    script -qec "$2" /dev/null > "$1" || status=$?
    echo $(( $(date +%s) - start )) > elapsed
    return "$status"
}

# Runs the program so: the screen goes to the file $1, and the other
# arguments are the program's.
in_console() {
    out=$1
    shift
    in_console_of "$out" "$command $*"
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

# Started from cmd.exe, which shares its console with the program (two
# processes on it): the window is cmd's, and the program does not ask.
(sleep 5; printf '\r'; sleep 1) |
    in_console_of from_cmd.out "$emulator cmd /c '$windows_program' abc.cof" ||
    fail "exit status $? started from cmd.exe"
elapsed=$(cat elapsed)
screen from_cmd.out | grep -q 'abcmodelisnowready' ||
    fail "no closing messages from cmd.exe: $(screen from_cmd.out)"
if screen from_cmd.out | grep -q 'PressEnter'; then
    fail "asked for Enter when started from cmd.exe: $(screen from_cmd.out)"
fi
[ "$elapsed" -lt 5 ] || fail "waited ${elapsed}s when started from cmd.exe"
[ -f abc.pdb ] || fail "no database file when started from cmd.exe"
rm abc.pdb

# Interrupted as Ctrl-C interrupts it the moment the database file took its
# name (the program with its fault seam, built beside it), in a console that
# takes its time to show each piece: the closing messages stand there whole
# before the program ends, by the interruption.
faults="$(dirname "$program")/orvmodel-faults.exe"
status=0
(sleep 4; printf '\r'; sleep 1) |
    (ORVMODEL_FAULT=interruptReplaced,slowConsole && export ORVMODEL_FAULT &&
        in_console_of interrupted.out "$emulator '$faults' abc.cof") || status=$?
# STATUS_CONTROL_C_EXIT, of which the exit status keeps the low byte.
[ "$status" -eq 58 ] || fail "exit status $status, not that of Ctrl-C: $(screen interrupted.out)"
screen interrupted.out | grep -q 'abcmodelisnowready.*UseyourPalmDesktoptoinstallabc\.pdb\.$' ||
    fail "the closing messages cut by Ctrl-C: $(screen interrupted.out)"
[ -f abc.pdb ] || fail "no database file when interrupted once it took its name"
rm abc.pdb

# A character split between two 4 KiB pieces of the console's output
# reaches it whole: three messages of some 4.1 KB, each naming a path of a
# folder of 10,000 euro signs (three bytes each) as a message shows a path,
# its first 4096 bytes, a character whole; one after no letter, one after
# "x", one after "xy", so that the pieces' ends cannot all fall between
# characters; in a UTF-8 locale, where the terminal shows each character the
# console holds as it is and a broken one as U+FFFD.
euros=$(printf '%10000s' '' | sed 's/ /€/g')
(sleep 4; printf '\r'; sleep 1) |
    (LC_ALL=C.UTF-8 && export LC_ALL && in_console split.out "$euros/x" "x$euros/x" "xy$euros/x") &&
    fail "paths of 30,002 bytes accepted"
# 1365, 1365 and 1364 of them fit in 4096 bytes with their letters. The
# console may draw a line again as it scrolls: at least as many.
shown=$(screen split.out | grep -o '€' | wc -l)
[ "$shown" -ge 4094 ] || fail "$shown euro signs of the 4,094 of the messages in the console"
broken=$(screen split.out | grep -o "?\|$(printf '\357\277\275')" | wc -l)
[ "$broken" -eq 0 ] || fail "$broken characters broken in the console"

# Redirected input: the same console, but nobody there to answer.
printf 'abc\n' > typed
script -qec "$command < typed" /dev/null < /dev/null > redirected.out ||
    fail "exit status $? with redirected input"
screen redirected.out | grep -q 'abcmodelisnowready' ||
    fail "no closing messages: $(screen redirected.out)"
if screen redirected.out | grep -q 'PressEnter'; then
    fail "asked for Enter with redirected input"
fi
echo "console_window: waits in a console of its own for an Enter of its own, with or without files dropped, not with redirected input nor from cmd.exe; characters and the closing messages before Ctrl-C reach the console whole"
