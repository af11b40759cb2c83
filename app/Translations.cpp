// Kestrow's texts and the toolkit's, in the user's language.

#include "Translations.h"

#include <wx/tokenzr.h>
#include <wx/translation.h>

#include <cstdlib>

namespace {

// "de_DE.UTF-8@euro" is de_DE; a catalogue of de serves it too.
wxString CatalogueFor(const wxString& name, const wxArrayString& available)
{
    // BeforeFirst returns the whole text when the character is absent, so "de_DE@euro" and plain
    // "de" pass through both cuts correctly.
    const wxString language = name.BeforeFirst('.').BeforeFirst('@');
    if (available.Index(language) != wxNOT_FOUND)
        return language;
    const wxString base = language.BeforeFirst('_');
    return available.Index(base) != wxNOT_FOUND ? base : wxString();
}

} // namespace

wxString ChosenLanguage(const wxArrayString& available)
{
    // The first variable that is set and not empty decides alone: if none of its names has a
    // catalogue, the result is "en" and the later variables are not read.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        wxStringTokenizer names(wxString::FromUTF8(value), ":", wxTOKEN_STRTOK);
        while (names.HasMoreTokens()) {
            const wxString name = names.GetNextToken();
            // Ends the search at once: with "xx:C:de" and no catalogue for xx, the answer is "en"
            // and de is not tried.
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
    // Both prefixes must be known before GetAvailableTranslations searches them. For a program in
    // /usr/bin the second one leads to /usr/share/locale.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programDir + "/locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programDir + "/../share/locale");
    wxTranslations* translations = new wxTranslations;
    // Set takes ownership of the object, so it is not deleted here.
    wxTranslations::Set(translations);
    translations->SetLanguage(ChosenLanguage(translations->GetAvailableTranslations("kestrow")));
    translations->AddStdCatalog();
    translations->AddCatalog("kestrow");
}
