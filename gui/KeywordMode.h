// Layout of the dialog that sets how archives expand the RCS keywords.

#ifndef KESTROW_GUI_KEYWORDMODE_H
#define KESTROW_GUI_KEYWORDMODE_H

#include "FileDialogLayout.h"

#include <wx/radiobut.h>

#include <vector>

// Layout of the keyword mode dialog: the file, one choice per keyword
// mode with a sentence below it on what the mode does, and a line said
// when the files' modes differ, above OK and Cancel. The modes come in the
// order kv, kvl, k, o, b, v. KestrowKeywordMode supplies the behaviour.
class KeywordMode : public FileDialogLayout
{
public:
    explicit KeywordMode(wxWindow* parent);

protected:
    std::vector<wxRadioButton*> m_radioModes;
    std::vector<wxStaticText*> m_staticMeanings; // below each choice
    wxStaticText* m_staticMixed;                 // the files have different modes

    friend struct KeywordModeAccess;
};

#endif
