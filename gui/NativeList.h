// What the native list can do beyond the toolkit's wrapper.

#ifndef KESTROW_GUI_NATIVELIST_H
#define KESTROW_GUI_NATIVELIST_H

#include <wx/string.h>

#include <functional>

class wxDataViewCtrl;

// Where typed text must stand in a cell for the row to match.
enum class TypeAheadMatch
{
    Start,    // at its start, as in a file manager's list of names
    Anywhere, // anywhere, as when looking for a line of a text
};

// Typing in the list moves to the first row whose text in column holds
// what was typed, in any letter case. The toolkit's native list can do it
// but leaves it off.
void EnableTypeAheadSearch(wxDataViewCtrl* list, int column,
                           TypeAheadMatch match = TypeAheadMatch::Start);

// The list's headings answer a click, and the keys the toolkit gives them,
// by calling clicked with the heading's model column. For the columns the
// list has now; a heading routed before is left as it is.
void RouteHeadingClicks(wxDataViewCtrl* list, std::function<void(unsigned)> clicked);

// The sort arrow on the heading of the model column, pointing as the order
// goes; none on the others (and none at all for -1).
void ShowSortArrow(wxDataViewCtrl* list, int modelColumn, bool ascending);

// The list's cells show a tooltip, under the pointer or for the focused
// row, where tip gives a text for the row and the model column; none where
// it gives an empty one.
void RouteCellTooltips(wxDataViewCtrl* list,
                       std::function<wxString(unsigned row, unsigned modelColumn)> tip);

// A click in the list where no row is clears the selection, as the
// toolkit's own list does not.
void ClearSelectionOnEmptyClick(wxDataViewCtrl* list);

// Calls sized when the user drags the handle between two headings to size
// a column.
void WhenColumnSizedByUser(wxDataViewCtrl* list, std::function<void()> sized);

// Keeps the list where it is scrolled to once rows above or in sight
// were taken out, when it is laid out again.
void HoldScrollOffset(wxDataViewCtrl* list);

// Calls show with each row of the list that is in sight.
void ForEachRowInSight(wxDataViewCtrl* list, const std::function<void(unsigned)>& show);

#endif
