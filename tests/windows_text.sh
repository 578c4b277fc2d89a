#!/bin/sh
# tools/windows-text, the check of the Windows zips' text files: it refuses a
# README.txt that names what only Linux and macOS have, wherever the words
# stand (one broken at a line end too), or a line that does not end in
# CR LF, and passes a README.txt of Windows' own words.
# Usage: windows_text.sh TOOL
set -eu
tool=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-text-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Writes each argument as a line ending in CR LF to README.txt.
readme() {
    printf '%s\r\n' "$@" > "$scratch/README.txt"
}

refused() {
    readme "$@"
    if bash "$tool" "$scratch/README.txt" 2> /dev/null; then
        echo "windows_text: passed: $*" >&2
        exit 1
    fi
}

refused 'The database file is a device (WMM.pdb -> /dev/null).'
refused 'The database file is a FIFO.'
refused 'or a socket; nothing is made'
refused 'its symbolic links loop or run too deep'
refused 'its symbolic' 'links loop or run too deep'
refused 'a folder on Linux and macOS'
refused 'a Linux or macOS file name'
refused 'a POSIX file name'
refused 'ended by SIGINT or SIGTERM'
refused 'in a sticky folder'
refused 'the old file in /tmp'
refused 'a file of mode 0600 stays 0600'
refused 'a new one gets 0666 less the umask'
refused 'the home folder, $HOME'
refused 'sudo dpkg -i orvmodel.deb'
printf 'A line of LF alone\n' > "$scratch/README.txt"
if bash "$tool" "$scratch/README.txt" 2> /dev/null; then
    echo "windows_text: passed a line without CR LF" >&2
    exit 1
fi

readme 'Windows quotes a path in double quotes; a significant digit, a signal' \
    'of the compass, the manual page, a path of 32,767 characters (\\?\ form).'
bash "$tool" "$scratch/README.txt" || {
    echo "windows_text: refused a README of Windows' own words" >&2
    exit 1
}
echo "windows_text: refuses what only Linux and macOS have and lines without CR LF, passes Windows' own words"
