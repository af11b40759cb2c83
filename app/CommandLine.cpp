// Reading Kestrow's command line.

#include "CommandLine.h"

#include "RemoteAddress.h"
#include "TextBytes.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgout.h>

#ifndef KESTROW_VERSION
// Turns the program's arguments into a CommandLine that says whether to open a window, on which
// folder, or which exit code to end with. ParseCommandLine lets the toolkit's parser judge the
// syntax while a FirstLine stands in as message output to catch its complaint. Refusals leave
// through Failure; help and version end with code 0.
#define KESTROW_VERSION "0"
#endif

namespace {

// Only marked for translation here; the lookup waits until the help is printed, when the language
// has been chosen.
const char* const Usage =
    wxTRANSLATE("Usage: kestrow [-r] [DIRECTORY]\n"
                "A window on the RCS revision-control tools: lists the files of DIRECTORY\n"
                "(or of the directory used last) with their state, and checks them in and\n"
                "out. DIRECTORY may be on another machine, reached through ssh:\n"
                "HOST:/path, USER@HOST:/path or ssh://[USER@]HOST[:PORT]/path; or a folder\n"
                "of this machine opened as root through sudo: sudo:/path.\n"
                "\n"
                "  -r, --recursive  list every file in the folders below DIRECTORY too\n"
                "  -h, --help       show this help and exit\n"
                "  -v, --version    show the version and exit\n");

// The parser tells what it refused through the toolkit's message output;
// its first line is the reason given to the user.
class FirstLine : public wxMessageOutput
{
public:
    wxString text;

    void Output(const wxString& message) override
    {
        if (text.empty())
            text = message.BeforeFirst('\n');
    }
};

CommandLine Failure(FILE* err, const wxString& reason)
{
    wxString line = reason;
    // Folding line breaks into blanks keeps the report to one line, whatever the reason holds.
    line.Replace("\n", " ");
    if (!line.empty())
        line[0] = wxTolower(line[0]);
    std::fprintf(err, "kestrow: %s\n", static_cast<const char*>(line.utf8_str()));
    return {false, 2, wxString()};
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv, FILE* out, FILE* err)
{
    wxCmdLineParser parser(argc, argv);
    parser.AddSwitch("h", "help");
    parser.AddSwitch("v", "version");
    parser.AddSwitch("r", "recursive");
    parser.AddParam("DIRECTORY", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);

    FirstLine* refusal = new FirstLine;
    // Set hands back the output it replaces, so the text is copied first and then restoring the
    // previous output yields the FirstLine for deletion.
    wxMessageOutput* previous = wxMessageOutput::Set(refusal);
    const int parsed = parser.Parse(false);
    const wxString reason = refusal->text;
    delete wxMessageOutput::Set(previous);
    if (parsed != 0)
        return Failure(err, reason.empty() ? _("invalid command line") : reason);

    // Help is registered as an ordinary switch, so Parse still returns 0 for it; it wins over
    // version when both are given.
    if (parser.Found("help")) {
        std::fputs(wxGetTranslation(Usage).utf8_str(), out);
        return {false, 0, wxString()};
    }
    if (parser.Found("version")) {
        std::fprintf(out, "kestrow %s\n", KESTROW_VERSION);
        return {false, 0, wxString()};
    }
    CommandLine line;
    line.recursive = parser.Found("recursive");
    if (parser.GetParamCount() == 1) {
        RemoteAddress address;
        std::string problem;
        switch (ParseAddress(std::string(ToBytes(parser.GetParam(0))), address, problem)) {
        // A remote folder is passed on in its normal form without testing that it exists.
        case AddressKind::Remote:
            line.directory = FromBytes(AddressText(address).c_str());
            return line;
        case AddressKind::Refused:
            return Failure(err, wxString::FromUTF8(problem));
        case AddressKind::Local:
            break;
        }
        // DirName takes the last component as a folder too: "src" given in /home/u becomes
        // /home/u/src.
        wxFileName dir = wxFileName::DirName(parser.GetParam(0));
        dir.MakeAbsolute();
        if (!dir.DirExists())
            return Failure(err, wxString::Format(_("no such directory: %s"), parser.GetParam(0)));
        line.directory = dir.GetPath();
    }
    return line;
}
