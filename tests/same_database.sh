#!/bin/sh
# Two builds of the program write the same database file from the same model
# file, but for the two times in its header (bytes 36 to 43): the Linux and
# the Windows program, or the installed one and the one built here. Once
# for a name typed at the prompt, once for an accented name on the command
# line, whose database name both write in Windows-1252.
# Usage: same_database.sh MODEL PROGRAM COMMAND...
set -eu
model=$1
first=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-same-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Compares what the two sides wrote as pdb, but for the times.
compare() {
    for side in a b; do
        { head -c 36 "$scratch/$side/$1"; tail -c +45 "$scratch/$side/$1"; } > "$scratch/$side.bytes"
    done
    if ! cmp "$scratch/a.bytes" "$scratch/b.bytes"; then
        echo "same_database: $first and $* wrote other bytes in $1" >&2
        exit 1
    fi
    echo "same_database: both programs wrote the same $(wc -c < "$scratch/a/$1")-byte $1"
}

mkdir "$scratch/a" "$scratch/b"
for side in a b; do
    cp "$model" "$scratch/$side/m.cof"
    cp "$model" "$scratch/$side/Müller.cof"
done
(cd "$scratch/a" && echo m | "$first" > /dev/null)
(cd "$scratch/b" && echo m | "$@" > /dev/null)
compare m.pdb
(cd "$scratch/a" && "$first" Müller.cof > /dev/null)
(cd "$scratch/b" && "$@" Müller.cof > /dev/null)
compare Müller.pdb
# The database name is the model name in Windows-1252: M, u umlaut, ller.
printf 'M\374ller\0' | cmp -n 7 - "$scratch/a/Müller.pdb" ||
    { echo "same_database: the database name is not Müller in Windows-1252" >&2; exit 1; }
