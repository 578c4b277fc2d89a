#!/bin/sh
# Reads with --info database files written by others: one by Palm::PDB
# (Debian's libpalm-pdb-perl) holding the record the program writes, and a
# document database from txt2pdbdoc, which is no model database.
# Usage: info_interop.sh PROGRAM, or EMULATOR... PROGRAM
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-info-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
failed=0

# Runs the program's --info on FILE; its standard output, standard error and
# exit status (line ends as LF) go to out, err and status.
info() {
    status=0
    "$@" > out.raw 2> err.raw || status=$?
    tr -d '\r' < out.raw > out
    tr -d '\r' < err.raw > err
}

# Compares file got with the text want, naming the case.
same() {
    if ! printf '%s' "$3" | cmp -s - "$2"; then
        echo "$1: got:" >&2
        cat "$2" >&2
        echo "$1: expected:" >&2
        printf '%s' "$3" >&2
        failed=1
    fi
}

printf '%s\n' \
    '    2025.0            WMM-TEST        11/13/2024' \
    '  1  0  -29000.5       0.0       11.0        0.0' \
    '  1  1   -1500.2    4600.7        9.5      -20.5' \
    '  2  0   -2500.6       0.0      -11.5        0.0' \
    '  2  1    2900.1   -3100.6       -5.5      -27.5' \
    '  2  2    1600.3    -800.1       -8.5      -12.5' \
    '999999999999999999999999999999999999999999999999' > WMM.COF
"$@" WMM.COF > /dev/null

# The same record in a database file of Palm::PDB's, made at a time of its
# own, 2026-12-22 05:39:12 UTC (Palm::PDB sets the time of the change).
perl -e '
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;
open(my $in, "<:raw", "WMM.pdb") or die "WMM.pdb: $!\n";
local $/;
my $record = substr(<$in>, 88);
my $pdb = Palm::Raw->new;
$pdb->{name} = "WMM";
$pdb->{type} = "data";
$pdb->{creator} = "OrVd";
$pdb->{version} = 12;
$pdb->{attributes}{backup} = 1;
$pdb->{ctime} = $pdb->{mtime} = 1797917952;
my $r = $pdb->append_Record;
$r->{data} = $record;
$pdb->Write("perl.pdb");
'
# The times of the header, whatever they are, as TIME.
blank_times() {
    sed 's/^\(  [a-z]* *\)[0-9-]* [0-9:]* UTC$/\1TIME/' out > out.times
}

info "$@" --info perl.pdb
sed '/^  modified/s/[0-9-]* [0-9:]* UTC$/TIME/' out > out.times
same "Palm::PDB's file" out.times "perl.pdb
  database name   WMM
  type, creator   data, OrVd: a model database for the Orvendel application
  version         12
  created         2026-12-22 05:39:12 UTC
  modified        TIME
  record          218 bytes (the handheld holds at most 65,535)
  model           WMM-TEST, epoch 2025.0
  valid           2025.0 to 2030.0
  coefficients    5 sets of six fields, degrees 1 to 2, in order
  terminator      present
"
same "Palm::PDB's file, standard error" err ""
[ "$status" -eq 0 ] || { echo "Palm::PDB's file: status $status" >&2; failed=1; }

if command -v txt2pdbdoc > /dev/null 2>&1; then
    printf 'A short text, not a model.\n' > doc.txt
    txt2pdbdoc Notes doc.txt doc.pdb
    info "$@" --info doc.pdb
    blank_times
    same "txt2pdbdoc's file" out.times "doc.pdb
  database name   Notes
  type, creator   TEXt, REAd
  version         0
  created         TIME
  modified        TIME
  records         2
  kind            not a model database for the Orvendel application (another type and creator)
"
    same "txt2pdbdoc's file, standard error" err ""
    [ "$status" -eq 1 ] || { echo "txt2pdbdoc's file: status $status" >&2; failed=1; }
else
    echo "skipped: txt2pdbdoc's file, as txt2pdbdoc is not installed (Debian package txt2pdbdoc)"
fi
[ "$failed" -eq 0 ] && echo "--info reads the files of Palm::PDB and txt2pdbdoc as written"
exit "$failed"
