#!/usr/bin/perl
# The state the Monitoring Plugins' own threshold code gives a value for a
# warning and a critical range: reads lines "VALUE WARNING CRITICAL" ("-"
# for a range not given) on standard input and writes a line each: 0 OK,
# 1 WARNING, 2 CRITICAL, or "invalid" when a range does not parse.
use strict;
use warnings;
use Monitoring::Plugin::Range;
use Monitoring::Plugin::Threshold;

# The range the text gives, an unset one for "-", or undef when it does not parse.
sub range_of {
    my ($text) = @_;
    return Monitoring::Plugin::Range->new if $text eq '-';
    local $SIG{__WARN__} = sub { };
    return Monitoring::Plugin::Range->parse_range_string($text);
}

while (my $line = <STDIN>) {
    chomp $line;
    my ($value, $warning, $critical) = split / /, $line;
    my ($w, $c) = (range_of($warning), range_of($critical));
    if (!defined $w || !defined $c) {
        print "invalid\n";
        next;
    }
    print Monitoring::Plugin::Threshold->new(warning => $w, critical => $c)->get_status($value),
        "\n";
}
