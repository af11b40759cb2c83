#ifndef KESTROW_GUI_NATIVELIST_H
#define KESTROW_GUI_NATIVELIST_H

class wxDataViewCtrl;

// Typing in the list moves to the first row whose text in column begins
// with what was typed, as in a file manager's list. The toolkit's native
// list can do it but leaves it off.
void EnableTypeAheadSearch(wxDataViewCtrl* list, int column);

#endif
