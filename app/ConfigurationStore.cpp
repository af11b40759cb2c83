// Moving the settings, the window geometry and the recent directories
// between the application object and Kestrow.ini.

#include "KestrowApp.h"

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const Settings = "Settings";
const char* const Recent = "Recent";
const char* const DefaultBinaryExtensions =
    "bin bmp doc docx exe jpg jpeg obj ods odt pdf png xls xlsx zip";
const size_t MaxRecentDirsSaved = 40;
// The number of choices of the list's filter, and of columns to sort by.
const long FileFilterChoices = 6;
const long SortableColumns = 7;
// The widest history graph and comparison file list kept, in pixels: wider
// is taken for a mistake.
const long MaxGraphWidth = 4000;

// A number from first to choices - 1 stored under key of the settings;
// first when it is not one.
int ReadChoice(const IniFile& config, const char* key, int first, long choices)
{
    long choice = first;
    if (!config.ReadString(Settings, key, wxString::Format("%d", first)).ToLong(&choice) ||
        choice < first || choice >= choices)
        return first;
    return static_cast<int>(choice);
}

// A base-10 number after optional blanks and sign, up to its first
// non-digit; -1 when there is no digit or it does not fit an int.
int ParseGeometryField(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    const bool negative = i < field.size() && field[i] == '-';
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        ++i;
    long long value = 0;
    bool digits = false;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        digits = true;
        if (value > static_cast<long long>(INT_MAX) + 1)
            return -1;
    }
    value = negative ? -value : value;
    if (!digits || value > INT_MAX || value < INT_MIN)
        return -1;
    return static_cast<int>(value);
}

// "x y width height": the first three fields end at a space, the last takes
// the rest of the text.
std::vector<int> ParseGeometry(const std::string& text)
{
    std::vector<int> fields = {-1, -1, -1, -1};
    if (text.empty())
        return fields;
    size_t start = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t space = i + 1 < fields.size() ? text.find(' ', start) : std::string::npos;
        fields[i] = ParseGeometryField(text.substr(start, space - start));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return fields;
}

bool HasLineBreak(const wxString& text)
{
    return text.find_first_of("\r\n") != wxString::npos;
}

} // namespace

void KestrowApp::LoadSettings(wxPoint* position, wxSize* size)
{
    const std::vector<int> frame =
        ParseGeometry(m_config->ReadString(Settings, "Frame", "").utf8_string());
    if (position)
        *position = wxPoint(frame[0], frame[1]);
    if (size)
        *size = wxSize(frame[2], frame[3]);

    m_settings.rcsDir = m_config->ReadString(Settings, "RCS", "");
    m_settings.diffTool = m_config->ReadString(Settings, "Diff", "");
    m_settings.diffToolChosen = m_config->HasKey(Settings, "Diff");
    m_settings.diffOrder = m_config->ReadBool(Settings, "Diff-order", false);
    m_settings.binaryExtensions = m_config->ReadString(Settings, "Binary", DefaultBinaryExtensions);
    if (m_settings.binaryExtensions.empty())
        m_settings.binaryExtensions = DefaultBinaryExtensions;
    m_settings.useRcsSubdir = m_config->ReadBool(Settings, "RCS-dir", true);
    m_settings.fileFilter = ReadChoice(*m_config, "Filter", 0, FileFilterChoices);
    m_settings.subfolders = m_config->ReadBool(Settings, "Subfolders", false);
    m_settings.sortColumn = ReadChoice(*m_config, "SortColumn", -1, SortableColumns);
    m_settings.sortAscending = m_config->ReadBool(Settings, "SortAscending", true);
    m_settings.historyGraphWidth = ReadChoice(*m_config, "HistoryGraph", 0, MaxGraphWidth + 1);
    m_settings.comparisonFilesWidth =
        ReadChoice(*m_config, "ComparisonFiles", 0, MaxGraphWidth + 1);
    m_settings.sudoWithin = m_config->ReadString(Settings, "SudoWithin", "");

    if (m_settings.rcsDir.empty() && access("/usr/bin/rcs", F_OK) == 0)
        m_settings.rcsDir = "/usr/bin";
    // A comparison program set empty stays empty: Kestrow's own window.
    if (!m_settings.diffToolChosen && access(m_defaultComparer.fn_str(), F_OK) == 0)
        m_settings.diffTool = m_defaultComparer;

    m_settings.recentDirs.clear();
    for (int n = 1;; ++n) {
        const wxString dir = m_config->ReadString(Recent, wxString::Format("path%d", n), "");
        if (dir.empty())
            break;
        m_settings.recentDirs.Add(dir);
    }
}

void KestrowApp::ResetSettings()
{
    UserSettings defaults;
    defaults.binaryExtensions = DefaultBinaryExtensions;
    defaults.programDir = m_settings.programDir;
    m_settings = defaults;
}

// Every key goes into the file in one write through a replacement of the
// file: a save cut short at any moment leaves the old file whole.
void KestrowApp::SaveSettings(const wxPoint* position, const wxSize* size)
{
    IniChanges changes;
    WriteSettings(changes, position, size);
    m_config->Write(changes);
}

void KestrowApp::WriteSettings(IniChanges& config, const wxPoint* position,
                               const wxSize* size) const
{
    if (position && size)
        config.Set(Settings, "Frame",
                   wxString::Format("%d %d %d %d", position->x, position->y, size->GetWidth(),
                                    size->GetHeight()));
    config.Set(Settings, "RCS", m_settings.rcsDir);
    if (m_settings.diffToolChosen)
        config.Set(Settings, "Diff", m_settings.diffTool);
    config.SetLong(Settings, "Diff-order", m_settings.diffOrder ? 1 : 0);
    config.Set(Settings, "Binary", m_settings.binaryExtensions);
    config.SetLong(Settings, "RCS-dir", m_settings.useRcsSubdir ? 1 : 0);
    config.SetLong(Settings, "Filter", m_settings.fileFilter);
    config.SetLong(Settings, "Subfolders", m_settings.subfolders ? 1 : 0);
    config.SetLong(Settings, "SortColumn", m_settings.sortColumn);
    config.SetLong(Settings, "SortAscending", m_settings.sortAscending ? 1 : 0);
    config.SetLong(Settings, "HistoryGraph", m_settings.historyGraphWidth);
    config.SetLong(Settings, "ComparisonFiles", m_settings.comparisonFilesWidth);
    config.Set(Settings, "SudoWithin", m_settings.sudoWithin);

    config.DeleteSection(Recent);
    // A directory whose name holds a line break cannot be stored as one
    // line; it is left out, so that the numbering stays without gaps.
    size_t saved = 0;
    for (const wxString& dir : m_settings.recentDirs) {
        if (saved == MaxRecentDirsSaved)
            break;
        if (HasLineBreak(dir))
            continue;
        config.Set(Recent, wxString::Format("path%zu", ++saved), dir);
    }
}
