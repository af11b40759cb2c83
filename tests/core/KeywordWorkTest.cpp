// Tests of the $Id$ line: which comment syntax a file takes, and where the
// line goes in its text.

#include "KeywordWork.h"

#include <gtest/gtest.h>

// The name decides where it is known, whatever its case: Window.HPP gets "//" with an empty first
// line. A name that tells nothing falls back on the first line, so "run" gets "#" from its "#!".
// Where neither helps, as for passwd or a bare ".c", both marks are expected empty.
TEST(KeywordWorkTest, TheCommentSyntaxComesFromTheNameOrTheFirstLine)
{
    const struct
    {
        const char* name;
        const char* firstLine;
        const char* open; // "" for none known
        const char* close;
    } cases[] = {
        {"build.sh", "", "#", ""},
        {"sshd_config.conf", "", "#", ""},
        {"Makefile", "all:", "#", ""},
        {"CMakeLists.txt", "", "#", ""},
        {"run", "#!/bin/sh", "#", ""},
        {"main.cpp", "", "//", ""},
        {"Window.HPP", "", "//", ""},
        {"main.c", "", "/*", "*/"},
        {"io.h", "", "/*", "*/"},
        {"settings.ini", "[main]", ";", ""},
        {"page.xml", "", "<!--", "-->"},
        {"index.html", "<!DOCTYPE html>", "<!--", "-->"},
        {"feed", "<?xml version=\"1.0\"?>", "<!--", "-->"},
        {"notes.txt", "Some notes", "", ""},
        {"passwd", "root:x:0:0:root:/root:/bin/bash", "", ""},
        {".c", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommentSyntax syntax = CommentSyntaxOf(c.name, c.firstLine);
        EXPECT_EQ(syntax.open, c.open);
        EXPECT_EQ(syntax.close, c.close);
    }
}

// A "#!" line or an XML declaration keeps its place and the new line follows it; other text is
// pushed down.
TEST(KeywordWorkTest, TheLineGoesAtTheTopButAfterWhatMustStayFirst)
{
    const CommentSyntax hash = {"#", ""};
    // A closing mark is set off by a space, as in "<!-- $Id$ -->"; with an empty one nothing
    // trails "$Id$".
    const CommentSyntax markup = {"<!--", "-->"};
    const struct
    {
        const char* title;
        std::string text;
        CommentSyntax syntax;
        // The whole text expected, so a change to the other bytes fails too. The added line ends
        // as the text's lines do, "\r\n" or "\n"; "#!/bin/sh" without an end gains "\n" first.
        std::string made;
    } cases[] = {
        {"a line comment", "a = 1\n", hash, "# $Id$\na = 1\n"},
        {"a comment with its end", "<a/>\n", markup, "<!-- $Id$ -->\n<a/>\n"},
        {"an empty file", "", hash, "# $Id$\n"},
        {"a script", "#!/bin/sh\necho\n", hash, "#!/bin/sh\n# $Id$\necho\n"},
        {"a script of one line without its end", "#!/bin/sh", hash, "#!/bin/sh\n# $Id$\n"},
        {"an XML declaration", "<?xml version=\"1.0\"?>\r\n<a/>\r\n", markup,
         "<?xml version=\"1.0\"?>\r\n<!-- $Id$ -->\r\n<a/>\r\n"},
        {"carriage returns", "[a]\r\nb=1\r\n", {";", ""}, "; $Id$\r\n[a]\r\nb=1\r\n"},
        {"a byte order mark", "\xef\xbb\xbf<?xml?>\n", markup,
         "\xef\xbb\xbf<?xml?>\n<!-- $Id$ -->\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(WithIdLine(c.text, c.syntax), c.made);
    }
}
