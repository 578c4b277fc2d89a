#!/usr/bin/perl
# Reads a database file written by orvmodel with Palm::PDB and checks what
# the handheld relies on. Usage: read_pdb.pl FILE START END RECORD (the
# clock in seconds since 1970 before and after the run, and a file holding
# the record's expected bytes).
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

@ARGV == 4 or die "usage: read_pdb.pl FILE START END RECORD\n";
my ($file, $start, $end, $recordFile) = @ARGV;
open(my $in, '<:raw', $recordFile) or die "could not open $recordFile: $!\n";
my $record = do { local $/; <$in> };
defined $record or die "could not read $recordFile: $!\n";
close($in) or die "could not close $recordFile: $!\n";

my $pdb = Palm::PDB->new;
$pdb->Load($file) or die "Palm::PDB could not load $file\n";

my @failures;
sub check {
    my ($what, $got, $want) = @_;
    push @failures, "$what: got '$got', want '$want'" unless $got eq $want;
}
check('name', $pdb->{name}, 'abc');
check('type', $pdb->{type}, 'data');
check('creator', $pdb->{creator}, 'OrVd');
check('version', $pdb->{version}, 12);
check('backup attribute', $pdb->{attributes}{backup} // 0, 1);
check('resource attribute', $pdb->{attributes}{resource} // 0, 0);
for my $field ('ctime', 'mtime') {
    my $t = $pdb->{$field};
    push @failures, "$field $t is not the time of the run ($start to $end)"
        unless $t >= $start && $t <= $end;
}
check('records', scalar @{$pdb->{records}}, 1);
check('record data', $pdb->{records}[0]{data}, $record) if @{$pdb->{records}};

if (@failures) {
    print STDERR "$_\n" for @failures;
    exit 1;
}
print "Palm::PDB reads $file as written\n";
