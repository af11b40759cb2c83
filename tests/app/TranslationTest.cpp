// Kestrow in the user's language: which language the environment chooses,
// the German windows, English under C, and catalogues that are complete
// and current.

#include "FrameTest.h"
#include "Modal.h"
#include "RcsFiles.h"
#include "Translations.h"

#include <wx/translation.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Runs the same path three ways: variables are set in the test process, the language is chosen
// from them, and the texts of real windows are read back. The fixture owns an object that
// remembers the variables and puts them back, since the environment is shared by every test in the
// process. The window tests set the variables first, then call UseUsersLanguage, then open the
// folder, so that the lookup sees the test's values. The catalogue test needs no window and
// compares files and the output of gettext tools. The array's order is also the order of Set's
// arguments.
const char* const LanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the four variables (nullptr: unset) for the time of a test.
class LanguageEnvironment
{
public:
    LanguageEnvironment()
    {
        for (const char* variable : LanguageVariables) {
            const char* value = std::getenv(variable);
            // The flag keeps an unset variable apart from one set to an empty text; both are
            // stored with "", and only the flag tells the destructor which to restore.
            m_kept.emplace_back(variable, value ? value : "", value != nullptr);
        }
    }
    ~LanguageEnvironment()
    {
        for (const auto& [variable, value, set] : m_kept)
            set ? setenv(variable.c_str(), value.c_str(), 1) : unsetenv(variable.c_str());
        // Restoring the variables does not change a language already loaded, so it is chosen again
        // from the restored values; otherwise a German test could leave its texts to the next one.
        UseUsersLanguage(BuildDir());
    }

    void Set(const char* language, const char* all, const char* messages, const char* lang)
    {
        // Position i here belongs to LanguageVariables[i], so the two orders must stay the same.
        // An empty string is set as an empty value, and only nullptr unsets.
        const char* values[] = {language, all, messages, lang};
        for (size_t i = 0; i < 4; ++i)
            values[i] ? setenv(LanguageVariables[i], values[i], 1) : unsetenv(LanguageVariables[i]);
    }

    static wxString BuildDir() { return KESTROW_BUILD_DIR; }

private:
    std::vector<std::tuple<std::string, std::string, bool>> m_kept;
};

class TranslationTest : public FrameTest
{
protected:
    void OpenOnFiles()
    {
        const std::string dir = Path("work");
        // One locked and changed file, one outside RCS and one unmodified: three files, two of
        // them versioned, which the filter counts in the German test rely on.
        MakeRcsFiles(dir, {{"changed.c", FileState::LockedChanged},
                           {"new.txt", FileState::NotVersioned},
                           {"plain.c", FileState::Unmodified}});
        OpenOn(dir);
    }

    std::vector<std::string> Headings()
    {
        std::vector<std::string> titles;
        // Titles are taken as UTF-8 bytes, so that "Größe" compares equal to the literal in this
        // source.
        for (unsigned i = 0; i < W().List()->GetColumnCount(); ++i)
            titles.push_back(W().List()->GetColumn(i)->GetTitle().utf8_string());
        return titles;
    }

    // As a member it is built anew for each test and destroyed after it, so the variables come
    // back even when an assertion ends the test early.
    LanguageEnvironment m_language;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The template without its date of making.
std::string WithoutCreationDate(const std::string& pot)
{
    std::istringstream lines(pot);
    std::string line, kept;
    // rfind from position 0 matches only at the start of a line. Each kept line gets its own line
    // break, so a missing one at the end of a file makes no difference.
    while (std::getline(lines, line))
        if (line.rfind("\"POT-Creation-Date:", 0) != 0)
            kept += line + "\n";
    return kept;
}

} // namespace

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set decides;
// C and POSIX, and languages without a catalogue, are English.
TEST_F(TranslationTest, TheEnvironmentChoosesTheLanguage)
{
    // German is the only catalogue offered, so "fr:de" passes over fr to de, while "fr" alone
    // gives "en" even though LANG is de_DE.UTF-8.
    const wxArrayString available(1, wxString("de"));
    const struct
    {
        const char *language, *all, *messages, *lang;
        const char* chosen;
    } cases[] = {
        {"de", nullptr, nullptr, nullptr, "de"},
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", "de"},
        {nullptr, "de_DE.UTF-8", nullptr, "C", "de"},
        {nullptr, "C", nullptr, "de_DE.UTF-8", "en"},
        {nullptr, nullptr, "de_AT.UTF-8@euro", nullptr, "de"},
        {nullptr, nullptr, nullptr, "de_CH.UTF-8", "de"},
        {"C", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {"", nullptr, nullptr, "de_DE.UTF-8", "de"},
        {"fr", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
    };
    // An empty LANGUAGE counts as unset and leaves LANG to decide. Territory, encoding and
    // modifier are dropped: "de_AT.UTF-8@euro" gives "de".
    for (const auto& c : cases) {
        m_language.Set(c.language, c.all, c.messages, c.lang);
        EXPECT_EQ(ChosenLanguage(available), c.chosen)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
            << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

// Under LANGUAGE=de the main window, its list, its plurals, a dialog and a
// message are German; the toolkit's own buttons too.
TEST_F(TranslationTest, GermanWindowsUnderLanguageDe)
{
    m_language.Set("de", nullptr, nullptr, "C.UTF-8");
    UseUsersLanguage(LanguageEnvironment::BuildDir());
    OpenOnFiles();

    EXPECT_EQ(W().CheckIn()->GetLabel(), "Ein&checken");
    EXPECT_EQ(W().CheckOut()->GetLabel(), "A&uschecken");
    EXPECT_EQ(W().Compare()->GetLabel(), "Ver&gleichen");
    EXPECT_EQ(W().History()->GetLabel(), "&Verlauf");
    EXPECT_EQ(Headings(),
              (std::vector<std::string>{"Name", "Datum", "Größe", "Version", "Status", "Sperre"}));
    // Column 4 counts from zero and is the status, the fifth of the headings above.
    EXPECT_EQ(Cell(RowOf("changed.c"), 4), "Lokal geändert");
    EXPECT_EQ(Cell(RowOf("new.txt"), 4), "Nicht versioniert");
    EXPECT_EQ(Cell(RowOf("plain.c"), 4), "Unverändert");
    EXPECT_EQ(W().Filter()->GetString(0), "Alle Dateien (3)");
    EXPECT_EQ(W().Filter()->GetString(1), "Versioniert (2)");
    EXPECT_EQ(W().Filter()->GetString(5), "Von anderen gesperrt (0)");
    // FromUTF8 decodes the literal as UTF-8 whatever encoding the current locale has.
    EXPECT_EQ(W().StaticSelection()->GetLabel(), wxString::FromUTF8("Keine Datei ausgewählt"));
    Select(RowOf("changed.c"));
    // One and two selected files exercise the singular and the plural form of the same text.
    EXPECT_EQ(W().StaticSelection()->GetLabel(), wxString::FromUTF8("1 Datei ausgewählt"));
    SelectAlso(RowOf("plain.c"));
    EXPECT_EQ(W().StaticSelection()->GetLabel(), wxString::FromUTF8("2 Dateien ausgewählt"));

    // A dialog, with the toolkit's own Cancel in German.
    Select(RowOf("changed.c"));
    wxString title, keepLocked, cancel;
    // The handler is set before the click because the dialog is modal. It copies the texts out
    // while the dialog exists and leaves by Cancel, so nothing is checked in; the copies are
    // compared afterwards.
    WhenShown<KestrowCheckIn>([&](KestrowCheckIn& dialog) {
        CheckInAccess controls(&dialog);
        title = dialog.GetTitle();
        keepLocked = controls.KeepLocked()->GetLabel();
        cancel = controls.Cancel()->GetLabel();
        Press(controls.Cancel());
    });
    Click(W().CheckIn());
    EXPECT_EQ(title, "Einchecken");
    EXPECT_EQ(keepLocked, "Gesperrt lassen");
    EXPECT_EQ(cancel, "Ab&brechen");

    // A message.
    Select(RowOf("plain.c"));
    TestModalHook hook;
    ExpectMessage unchanged(
        wxString::FromUTF8("Keine Änderungen.\nDiese Datei gleicht der neuesten Revision im "
                           "Archiv."));
    // The expectation must be in place before the event is processed, as the message appears
    // during it. The check after the event fails the test if no such message came.
    hook.AddExpectation(unchanged);
    wxCommandEvent compare(wxEVT_BUTTON, ID_COMPARE);
    W().f->ProcessWindowEvent(compare);
    hook.CheckUnmetExpectations();
}

// Under C the windows keep their English texts exactly.
TEST_F(TranslationTest, EnglishUnderC)
{
    // LC_ALL comes before LANG, so the German LANG must have no effect here.
    m_language.Set(nullptr, "C", nullptr, "de_DE.UTF-8");
    UseUsersLanguage(LanguageEnvironment::BuildDir());
    OpenOnFiles();
    EXPECT_EQ(W().CheckIn()->GetLabel(), "Check &In");
    EXPECT_EQ(Headings(),
              (std::vector<std::string>{"Name", "Date", "Size", "Version", "Status", "Lock"}));
    EXPECT_EQ(Cell(RowOf("changed.c"), 4), "Locally changed");
    Select(RowOf("changed.c"));
    EXPECT_EQ(W().StaticSelection()->GetLabel(), "1 file selected");
}

// The template in po/ holds every text the sources mark, as the build
// extracts them; every catalogue compiles with msgfmt --check and
// translates every text of the template, plural forms included.
TEST(CatalogueTest, EveryCatalogueIsCompleteAndTheTemplateCurrent)
{
    const std::string source = KESTROW_SOURCE_DIR "/po/";
    const std::string built = KESTROW_BUILD_DIR "/po/kestrow.pot";
    // The creation date changes with each extraction, so it is left out on both sides and only a
    // real change of the texts counts.
    EXPECT_EQ(WithoutCreationDate(ReadText(source + "kestrow.pot")),
              WithoutCreationDate(ReadText(built)))
        << "po/kestrow.pot is out of date: copy " << built << " there and update the catalogues";
    // A new catalogue is checked only once its language is added to this list.
    for (const char* language : {"de"}) {
        SCOPED_TRACE(language);
        const std::string po = source + language + ".po";
        // The compiled catalogue is thrown away; the exit status and the statistics are what
        // count. msgfmt mentions fuzzy or untranslated messages only when there are some, so
        // finding neither word means there are none.
        const ToolResult compiled =
            RunProgram({"/usr/bin/msgfmt", "--check", "--statistics", "-o", "/dev/null", po});
        EXPECT_EQ(compiled.status, 0) << compiled.output;
        EXPECT_EQ(compiled.output.find("untranslated"), std::string::npos) << compiled.output;
        EXPECT_EQ(compiled.output.find("fuzzy"), std::string::npos) << compiled.output;
        // msgfmt sees only what the catalogue itself contains. msgcmp holds it against the built
        // template, and so finds a text that the catalogue lacks altogether.
        const ToolResult compared = RunProgram({"/usr/bin/msgcmp", po, built});
        EXPECT_EQ(compared.status, 0) << compared.output;
    }
}
