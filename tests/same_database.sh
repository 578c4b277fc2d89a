#!/bin/sh
# The Linux and the Windows program write the same database file from the
# same model file, but for the two times in its header (bytes 36 to 43).
# Usage: same_database.sh MODEL NATIVE-PROGRAM WINDOWS-COMMAND...
set -eu
model=$1
native=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-same-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/linux" "$scratch/windows"
cp "$model" "$scratch/linux/m.cof"
cp "$model" "$scratch/windows/m.cof"
(cd "$scratch/linux" && echo m | "$native" > /dev/null)
(cd "$scratch/windows" && echo m | "$@" > /dev/null)
for side in linux windows; do
    # Everything but the creation and modification times.
    { head -c 36 "$scratch/$side/m.pdb"; tail -c +45 "$scratch/$side/m.pdb"; } > "$scratch/$side.bytes"
done
if ! cmp "$scratch/linux.bytes" "$scratch/windows.bytes"; then
    echo "same_database: the Windows program wrote other bytes than the Linux one" >&2
    exit 1
fi
echo "same_database: both programs wrote the same $(wc -c < "$scratch/linux/m.pdb")-byte database file"
