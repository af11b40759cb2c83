/* An expanded RCS keyword line, then plain text without C statements. */
$Id: a.c,v 1.2 2026/02/02 10:00:00 kestrowtester Exp $
one
2
three
four
