#!/bin/sh
# Two builds of the program write the same database file from the same model
# file, but for the two times in its header (bytes 36 to 43): the Linux and
# the Windows program, or the installed one and the one built here.
# Usage: same_database.sh MODEL PROGRAM COMMAND...
set -eu
model=$1
first=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-same-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/a" "$scratch/b"
cp "$model" "$scratch/a/m.cof"
cp "$model" "$scratch/b/m.cof"
(cd "$scratch/a" && echo m | "$first" > /dev/null)
(cd "$scratch/b" && echo m | "$@" > /dev/null)
for side in a b; do
    # Everything but the creation and modification times.
    { head -c 36 "$scratch/$side/m.pdb"; tail -c +45 "$scratch/$side/m.pdb"; } > "$scratch/$side.bytes"
done
if ! cmp "$scratch/a.bytes" "$scratch/b.bytes"; then
    echo "same_database: $first and $* wrote other bytes" >&2
    exit 1
fi
echo "same_database: both programs wrote the same $(wc -c < "$scratch/a/m.pdb")-byte database file"
