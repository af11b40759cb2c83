// Kestrow in the user's language.

#ifndef KESTROW_CORE_TRANSLATIONS_H
#define KESTROW_CORE_TRANSLATIONS_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The language to show, of those with a catalogue: the one the first set of
// LANGUAGE (a list, separated by colons), LC_ALL, LC_MESSAGES and LANG
// names ("de", "de_DE.UTF-8", ...), the first of LANGUAGE's that has a
// catalogue; "en" (the texts as written) when that variable names C, POSIX
// or no language with a catalogue, or when none is set.
wxString ChosenLanguage(const wxArrayString& available);

// Translates Kestrow's texts and the toolkit's own into the chosen
// language. The catalogues are looked for beside the program (in the build
// tree) and in the installed share/locale.
void UseUsersLanguage(const wxString& programDir);

// The same for Kestrow's own texts before the application starts (the
// command line is read first, with no display): the catalogues are read
// straight from their files beside the program and in share/locale.
void UseUsersLanguageBeforeStart(const wxString& programDir);

// The folder of the running program.
wxString ProgramDirectory();

#endif
