// Ending every dialog that waits for an answer, the toolkit's own and the
// native ones GTK runs itself (message boxes).

#ifndef KESTROW_GUI_OPENDIALOGS_H
#define KESTROW_GUI_OPENDIALOGS_H

// Answers every open modal dialog as its Cancel or close button would:
// each loop that waits for one ends, and the code that asked goes on as
// after a Cancel.
void CancelOpenDialogs();

#endif
