#!/usr/bin/perl
# Checks that the includes of the sources run one way, down the layers
# HACKING.md lists in its paragraph "Includes run one way": a numbered
# list, the top layer first, each item naming its files in backquotes
# before a colon, by their names without ".cpp" or ".h" (a file in a
# folder of src/ by its path there, "folder/name").
#
# Each #include "..." of a source must name a file of a layer below the
# source's own, or the source's own header. A source or an included file
# that no layer names fails too, so that a new file takes its place in the
# list.
#
# Usage: include_layers.pl HACKING.md SOURCE_FOLDER
use strict;
use warnings;
use File::Find;
use File::Spec;

my ($listPath, $srcDir) = @ARGV;
die "usage: include_layers.pl HACKING.md SOURCE_FOLDER\n" unless $listPath && $srcDir;

# The lines of the file at path, their line ends gone.
sub linesOf {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "cannot read $path: $!\n";
    my @lines = <$fh>;
    close($fh) or die "cannot read $path: $!\n";
    s/\r?\n\z// for @lines;
    return @lines;
}

# The layers: the list's items after the paragraph's first words, up to
# the blank line that ends the list. An item may go on over indented lines.
my @items;
my $inParagraph = 0;
for my $line (linesOf($listPath)) {
    if (!$inParagraph) {
        $inParagraph = $line =~ /^Includes run one way/;
        next;
    }
    if ($line =~ /^(\d+)\.\s+(.*)$/) {
        push @items, [$1, $2];
    } elsif (@items && $line =~ /^\s+(\S.*)$/) {
        $items[-1][1] .= " $1";
    } elsif (@items && $line =~ /^\s*$/) {
        last;
    }
}
die "$listPath: no list of layers after \"Includes run one way\"\n" unless @items;

my %layer;
for my $item (@items) {
    my ($number, $text) = @$item;
    $text =~ /^((?:`[^`]+`(?:,\s*|\s+and\s+)?)+):/
        or die "$listPath: layer $number names no files before its colon\n";
    for my $name ($1 =~ /`([^`]+)`/g) {
        die "$listPath: $name stands in layers $layer{$name} and $number\n" if exists $layer{$name};
        $layer{$name} = $number;
    }
}

# A source's name as the list gives it: its path in src/, no extension.
sub nameOf {
    my ($path) = @_;
    my $rel = File::Spec->abs2rel($path, $srcDir);
    $rel =~ s{\\}{/}g;
    1 while $rel =~ s{(?:^|/)(?!\.\./)[^/]+/\.\./}{/};
    $rel =~ s{^/}{};
    $rel =~ s/\.(?:cpp|h)$//;
    return $rel;
}

my @sources;
find({wanted => sub { push @sources, $File::Find::name if /\.(?:cpp|h)$/ }, no_chdir => 1},
     $srcDir);

my $faults = 0;
for my $source (sort @sources) {
    my $name = nameOf($source);
    if (!exists $layer{$name}) {
        print "$source: in no layer of $listPath\n";
        $faults++;
        next;
    }
    my $lineNo = 0;
    for my $line (linesOf($source)) {
        $lineNo++;
        next unless $line =~ /^\s*#\s*include\s+"([^"]+)"/;
        my $included = $1;
        # As the compiler finds it: beside the source, else in src/.
        my (undef, $dir) = File::Spec->splitpath($source);
        my $path = File::Spec->catfile($dir, $included);
        $path = File::Spec->catfile($srcDir, $included) unless -e $path;
        my $target = nameOf(File::Spec->canonpath($path));
        next if $target eq $name;
        if (!exists $layer{$target}) {
            print "$source:$lineNo: includes $included, in no layer of $listPath\n";
            $faults++;
        } elsif ($layer{$target} <= $layer{$name}) {
            print "$source:$lineNo: includes $included, of layer $layer{$target}, "
                . "not below its own, $layer{$name}\n";
            $faults++;
        }
    }
}
exit($faults == 0 ? 0 : 1);
