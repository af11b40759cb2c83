// Kestrow's texts and the toolkit's, in the user's language.

#include "Translations.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// "de_DE.UTF-8@euro" is de_DE; a catalogue of de serves it too.
wxString CatalogueFor(const wxString& name, const wxArrayString& available)
{
    // A name without a codepage still loses its modifier: "ca_ES@valencia" has no '.', so the
    // first cut returns it whole and the second leaves "ca_ES".
    const wxString language = name.BeforeFirst('.').BeforeFirst('@');
    if (available.Index(language) != wxNOT_FOUND)
        return language;
    // Without a '_' the base equals the language and the lookup fails again. The empty result
    // tells ChosenLanguage to try the next name of its list.
    const wxString base = language.BeforeFirst('_');
    return available.Index(base) != wxNOT_FOUND ? base : wxString();
}

// Where the catalogues are: beside the program in the build tree, and in
// the installed share/locale.
wxArrayString CataloguePrefixes(const wxString& programDir)
{
    // The order decides: LoadCatalog takes the first file it finds, so a catalogue in the build
    // tree wins over an installed one.
    wxArrayString prefixes;
    prefixes.Add(programDir + "/locale");
    prefixes.Add(programDir + "/../share/locale");
    return prefixes;
}

// Reads catalogues from their files alone: the toolkit's own loader needs
// the application object, which does not exist yet.
class CatalogueFiles : public wxTranslationsLoader
{
public:
    explicit CatalogueFiles(const wxString& programDir) : m_prefixes(CataloguePrefixes(programDir))
    {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override
    {
        for (const wxString& prefix : m_prefixes) {
            const wxString file = prefix + "/" + language + "/LC_MESSAGES/" + domain + ".mo";
            if (wxFileExists(file))
                return wxMsgCatalog::CreateFromFile(file, domain);
        }
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        // A language with a catalogue under both prefixes is named once. Only folders that hold
        // this domain's .mo file count, so a locale folder filled by other programs offers
        // nothing.
        wxArrayString languages;
        for (const wxString& prefix : m_prefixes) {
            wxDir folder(prefix);
            wxString language;
            for (bool more =
                     folder.IsOpened() && folder.GetFirst(&language, wxString(), wxDIR_DIRS);
                 more; more = folder.GetNext(&language))
                if (wxFileExists(prefix + "/" + language + "/LC_MESSAGES/" + domain + ".mo") &&
                    languages.Index(language) == wxNOT_FOUND)
                    languages.Add(language);
        }
        return languages;
    }

private:
    wxArrayString m_prefixes;
};

} // namespace

wxString ChosenLanguage(const wxArrayString& available)
{
    // The first variable that is set and not empty settles the matter: with LANGUAGE=fr,
    // LANG=de_DE and only a de catalogue, the answer is "en", and LANG is not looked at.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        // wxTOKEN_STRTOK skips empty entries, so ":de" yields just "de". With "fr:de" and only de
        // available, fr finds nothing and de is returned.
        wxStringTokenizer names(wxString::FromUTF8(value), ":", wxTOKEN_STRTOK);
        while (names.HasMoreTokens()) {
            const wxString name = names.GetNextToken();
            // Inside a list this ends the search as well: "C:de" gives "en" even where a de
            // catalogue exists.
            if (name == "C" || name.StartsWith("C.") || name == "POSIX")
                return "en";
            const wxString catalogue = CatalogueFor(name, available);
            if (!catalogue.empty())
                return catalogue;
        }
        return "en";
    }
    return "en";
}

void UseUsersLanguage(const wxString& programDir)
{
    // The prefixes must be known before GetAvailableTranslations below, which searches them
    // through the toolkit's default loader.
    for (const wxString& prefix : CataloguePrefixes(programDir))
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(prefix);
    wxTranslations* translations = new wxTranslations;
    // Set takes ownership and deletes the object set before, such as the one from
    // UseUsersLanguageBeforeStart. The language is then chosen before the catalogues are added,
    // because AddCatalog loads the file for the language in force.
    wxTranslations::Set(translations);
    translations->SetLanguage(ChosenLanguage(translations->GetAvailableTranslations("kestrow")));
    translations->AddStdCatalog();
    translations->AddCatalog("kestrow");
}

void UseUsersLanguageBeforeStart(const wxString& programDir)
{
    wxTranslations* translations = new wxTranslations;
    // The translations object owns the loader. It has to be in place before the available
    // languages are asked for, as both that question and AddCatalog go through it.
    translations->SetLoader(new CatalogueFiles(programDir));
    wxTranslations::Set(translations);
    translations->SetLanguage(ChosenLanguage(translations->GetAvailableTranslations("kestrow")));
    translations->AddCatalog("kestrow");
}

wxString ProgramDirectory()
{
    // readlink writes no terminating NUL, so one byte is held back for it and path[length] stays
    // inside the array.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = '\0';
    return wxPathOnly(wxString::FromUTF8(path));
}
