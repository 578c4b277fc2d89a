#!/usr/bin/perl
# Checks that every "Error: " and "Warning: " text the program can print
# stands in the manual page, which is where users look them up.
#
# A message is a string literal (adjacent literals joined) that begins with
# "Error: " or "Warning: ", or the format of an fprintf(err, ...): the model
# check and the reports of database files print the rest of a warning line
# to the stream named err, one piece at a time. Each line of a message must
# stand on one line of the page as it reads, its fixed pieces in their
# order, with anything (a placeholder such as NAME or N) where the format
# converts a value.
#
# Usage: man_messages.pl MANUAL_PAGE SOURCE_OR_FOLDER...
# (a folder stands for its *.cpp and *.h files)
use strict;
use warnings;

my ($manPath, @args) = @ARGV;
die "usage: man_messages.pl MANUAL_PAGE SOURCE_OR_FOLDER...\n" unless $manPath && @args;

sub slurp {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "cannot read $path: $!\n";
    local $/;
    my $text = <$fh>;
    close($fh) or die "cannot read $path: $!\n";
    return $text;
}

my @sources;
for my $arg (@args) {
    push @sources, -d $arg ? sort(glob("$arg/*.cpp"), glob("$arg/*.h")) : $arg;
}

# The page as it reads, line by line: fonts, zero-width marks and escaped
# dashes and backslashes undone, and the quotes that join the words of a
# .B, .BI or .BR line dropped.
my @page;
for my $line (split(/\n/, slurp($manPath))) {
    if ($line =~ s/^\.(?:B|I|BI|IB|BR|RB|IR|RI)\s+//) {
        my @words = $line =~ /"([^"]*)"|(\S+)/g;
        $line = join('', grep { defined } @words);
    }
    $line =~ s/\\f[BIRP]|\\&//g;
    $line =~ s/\\-/-/g;
    $line =~ s/\\e/\\/g;
    push @page, $line;
}

# The string literals of a C++ source, adjacent ones joined, each with what
# comes before it on its statement (to tell fprintf(err, ...) formats).
sub literals {
    my ($code) = @_;
    my @found;
    my $before = '';
    pos($code) = 0;
    while (pos($code) < length($code)) {
        if ($code =~ m{\G//[^\n]*}gc || $code =~ m{\G/\*.*?\*/}sgc) {
            next;
        } elsif ($code =~ m{\G'(?:[^'\\]|\\.)*'}gc) {
            $before .= 'c';
        } elsif ($code =~ m{\G"((?:[^"\\]|\\.)*)"}gc) {
            my $text = $1;
            # Adjacent literals, with only space or comments between, are one.
            while ($code =~ m{\G(?:\s+|//[^\n]*|/\*.*?\*/)*"((?:[^"\\]|\\.)*)"}sgc) {
                $text .= $1;
            }
            push @found, [$text, $before];
            $before .= 's';
        } elsif ($code =~ m{\G([;{}])}gc) {
            $before = '';
        } else {
            $code =~ m{\G(\s+|[^'"/;{}\s]+|.)}sgc;
            $before .= $1;
        }
    }
    return @found;
}

my $conversion = qr/%[-+ #0-9.*]*(?:hh|ll|[hljzt])?[a-zA-Z]/;
my @missing;
my $count = 0;
for my $source (@sources) {
    for my $found (literals(slurp($source))) {
        my ($format, $before) = @$found;
        next unless $format =~ /^(?:Error|Warning): / || $before =~ /\bfprintf\s*\(\s*err\s*,\s*$/;
        $count++;
        for my $line (split(/\\n/, $format)) {
            $line =~ s/^\s+|\s+$//g;
            next if $line eq '' || $line !~ /[A-Za-z]/;
            # The fixed pieces in their order, anything between them.
            my @pieces = map {
                my $piece = $_;
                $piece =~ s/%%/%/g;
                $piece =~ s/\\(.)/$1/g;
                quotemeta($piece);
            } split(/$conversion/, $line, -1);
            my $pattern = join('.*?', @pieces);
            push @missing, "$source: \"$line\"" unless grep { /$pattern/ } @page;
        }
    }
}
die "no message found in @args\n" if $count == 0;
if (@missing) {
    print STDERR "not in $manPath:\n";
    print STDERR "  $_\n" for @missing;
    exit 1;
}
print "all $count messages stand in $manPath\n";
