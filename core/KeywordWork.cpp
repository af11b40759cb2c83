// How archives expand the RCS keywords, set with rcs -k, and the $Id$ line
// put into working files.

#include "KeywordWork.h"

#include "KeptOwnership.h"
#include "TextBytes.h"
#include "ToolBatches.h"
#include "WorkingFileSave.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks a keyword mode against a fixed list before handing it to rcs, and puts an $Id$ comment
// line at the top of working files without running any tool. InsertIdLines takes each file through
// RefusalOf, which reads the text and picks its comment syntax, then WithIdLine, which builds the
// new text, and ReplaceWith, which swaps it in by renaming. Ownership is noted before the first
// file is touched and restored after the last. Refusals gather in one ToolProblems, so one file's
// failure does not stop the rest.
const std::vector<wxString>& KeywordModes()
{
    static const std::vector<wxString> modes = {"kv", "kvl", "k", "o", "b", "v"};
    return modes;
}

ToolProblems SetKeywordMode(const ToolSettings& settings, const std::vector<FileTarget>& files,
                            const wxString& mode)
{
    ToolProblems problems;
    const std::vector<wxString>& modes = KeywordModes();
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
        problems.Refuse(wxString::Format(_("%s is no keyword mode"), mode));
        return problems;
    }
    // The mode is appended to the letter k of the option, so "kv" is passed as "-kkv" and "k" as
    // "-kk".
    RunBatches(settings, "rcs",
               GroupRuns({EveryFile(ToolArguments({"-q", "-k" + mode}), files.size())},
                         PathArguments(files)),
               problems);
    return problems;
}

namespace {

const CommentSyntax Hash = {"#", ""};
const CommentSyntax Slashes = {"//", ""};
const CommentSyntax CBlock = {"/*", "*/"};
const CommentSyntax Semicolon = {";", ""};
const CommentSyntax Markup = {"<!--", "-->"};

struct SyntaxOfName
{
    const char* names; // blank-separated, in any letter case
    CommentSyntax syntax;
};

// Extensions, in any letter case.
const SyntaxOfName Extensions[] = {
    {"sh bash zsh ksh csh tcsh py pl pm rb tcl awk sed conf cfg cnf mk make cmake yml yaml toml "
     "properties",
     Hash},
    {"cpp cc cxx c++ hpp hh hxx h++ ipp tpp java js ts go rs", Slashes},
    {"c h css", CBlock},
    {"ini", Semicolon},
    {"xml xsl xslt xsd svg xhtml html htm plist", Markup},
};

// Whole names of files without an extension that says it.
const SyntaxOfName Names[] = {
    {"Makefile makefile GNUmakefile CMakeLists.txt Dockerfile hosts fstab crontab .bashrc .profile",
     Hash},
};

bool Lists(const char* names, const wxString& name, bool anyCase)
{
    // The '\0' turns off wxSplit's escape character. Whole words are compared, so "c" does not
    // match "cpp".
    for (const wxString& listed : wxSplit(names, ' ', '\0'))
        if (listed.IsSameAs(name, !anyCase))
            return true;
    return false;
}

const std::string ByteOrderMark = "\xef\xbb\xbf";

// at must not lie beyond the text's end, or compare throws; a text shorter than start simply does
// not match.
bool BeginsWith(const std::string& text, size_t at, const char* start)
{
    return text.compare(at, std::char_traits<char>::length(start), start) == 0;
}

// The line that must stay the first: a script's "#!", or an XML
// declaration.
bool StaysFirst(const std::string& text, size_t at)
{
    return BeginsWith(text, at, "#!") || BeginsWith(text, at, "<?xml");
}

// Whether the text holds the keyword, unexpanded or expanded.
bool HoldsId(const std::string& text)
{
    return text.find("$Id$") != std::string::npos || text.find("$Id:") != std::string::npos;
}

// Writes text into a new file beside path, with mode, and renames it over
// path; errno when it cannot, and nothing left beside.
bool ReplaceWith(const std::string& path, const std::string& text, mode_t mode)
{
    const size_t slash = path.rfind('/');
    // The new file shares the folder of path because rename cannot cross file systems: "/a/b.c"
    // gives "/a/.b.c.XXXXXX". Without a slash, npos + 1 wraps to 0 and the whole string is taken
    // as the name.
    std::string beside = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int out = mkostemp(&beside[0], O_CLOEXEC);
    if (out < 0)
        return false;
    int error = 0;
    for (size_t at = 0; !error && at < text.size();) {
        const ssize_t n = write(out, text.data() + at, text.size() - at);
        // A short write moves at forward and the loop goes on; a write of nothing counts as an
        // error, or the loop might never end.
        if (n <= 0)
            error = errno ? errno : EIO;
        else
            at += static_cast<size_t>(n);
    }
    // mkostemp creates the file with mode 0600, so the mode is set before the rename lets it
    // appear under path.
    if (!error && fchmod(out, mode) != 0)
        error = errno;
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && rename(beside.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        unlink(beside.c_str());
    // unlink may have changed errno, which InsertIdLines reads for its message.
    errno = error;
    return !error;
}

// Why the line cannot go into the file; "" when it can, with its text and
// the syntax of its comments.
wxString RefusalOf(const FileTarget& file, const std::string& path, std::string& text,
                   CommentSyntax& syntax, mode_t& mode)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !ReadFileBytes(path, text))
        return wxString::Format(_("%s cannot be read: %s"), file.NameText(), SystemWords(errno));
    // lstat describes a link itself, so a symbolic link is refused here; the rename would
    // otherwise replace it with a regular file.
    if (!S_ISREG(st.st_mode))
        return wxString::Format(_("%s is no regular file"), file.NameText());
    if (file.status & STATUS_BINARY)
        return wxString::Format(_("%s is stored as binary: its keywords are not expanded"),
                                file.NameText());
    // Renaming needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced all the same.
    if (!(st.st_mode & S_IWUSR))
        return wxString::Format(_("%s is read-only"), file.NameText());
    if (HoldsId(text))
        return wxString::Format(_("%s holds an $Id$ keyword already"), file.NameText());
    const size_t start = BeginsWith(text, 0, ByteOrderMark.c_str()) ? ByteOrderMark.size() : 0;
    // With no newline, npos - start is still larger than the text and substr stops at its end.
    syntax = CommentSyntaxOf(file.NameText(), text.substr(start, text.find('\n', start) - start));
    if (syntax.open.empty())
        return wxString::Format(_("Kestrow does not know how comments are written in %s"),
                                file.NameText());
    mode = st.st_mode & 07777;
    return wxString();
}

} // namespace

CommentSyntax CommentSyntaxOf(const wxString& name, const std::string& firstLine)
{
    for (const SyntaxOfName& named : Names)
        if (Lists(named.names, name, false))
            return named.syntax;
    const int dot = name.Find('.', true);
    // A dot at position 0 starts a hidden name, not an extension. An extension that is not listed
    // falls through to the first line's test.
    if (dot != wxNOT_FOUND && dot > 0)
        for (const SyntaxOfName& extension : Extensions)
            if (Lists(extension.names, name.Mid(static_cast<size_t>(dot) + 1), true))
                return extension.syntax;
    if (BeginsWith(firstLine, 0, "#!"))
        return Hash;
    if (BeginsWith(firstLine, 0, "<?xml"))
        return Markup;
    // The empty opening is what RefusalOf tests for.
    return {};
}

std::string WithIdLine(const std::string& text, const CommentSyntax& syntax)
{
    size_t at = BeginsWith(text, 0, ByteOrderMark.c_str()) ? ByteOrderMark.size() : 0;
    const size_t firstEnd = text.find('\n', at);
    const bool crlf = firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r';
    const std::string lineEnd = crlf ? "\r\n" : "\n";
    std::string line = syntax.open + " $Id$" + (syntax.close.empty() ? "" : " " + syntax.close);
    if (StaysFirst(text, at)) {
        // For "#!/bin/sh\necho" the newline is at 9, so the new line goes in at 10, before "echo".
        // For "#!/bin/sh" alone it goes in at 9, the text's end.
        at = firstEnd == std::string::npos ? text.size() : firstEnd + 1;
        // A first line without its end gets one before the new line.
        if (firstEnd == std::string::npos)
            line = lineEnd + line;
    }
    return text.substr(0, at) + line + lineEnd + text.substr(at);
}

ToolProblems InsertIdLines(const std::vector<FileTarget>& files)
{
    ToolProblems problems;
    // Must come before the loop: a renamed file is a new one, and its former owner and group could
    // no longer be read.
    const KeptOwnership kept(files);
    for (const FileTarget& file : files) {
        const std::string path = file.Path();
        std::string text;
        CommentSyntax syntax;
        mode_t mode = 0;
        const wxString refused = RefusalOf(file, path, text, syntax, mode);
        if (!refused.empty())
            problems.Refuse(refused);
        else if (!ReplaceWith(path, WithIdLine(text, syntax), mode))
            problems.Refuse(wxString::Format(_("%s cannot be written: %s"), file.NameText(),
                                             SystemWords(errno)));
    }
    // Files that were refused keep their inode and change time, so Restore passes over them.
    kept.Restore(problems);
    return problems;
}
