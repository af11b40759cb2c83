// How the words of the path box name a place's folder.

#ifndef KESTROW_FRAME_PLACEADDRESS_H
#define KESTROW_FRAME_PLACEADDRESS_H

#include <wx/string.h>

// Whether text is meant as a folder on another machine (HOST:/path,
// USER@HOST:/path, ssh://[USER@]HOST[:PORT]/path, sudo:/path), usable or
// not.
bool NamesOtherMachine(const wxString& text);

// The directory as an absolute path: every path handed to a tool starts
// with a slash, so that no file name can be taken for an option.
wxString AbsoluteDirectory(const wxString& dir);

#endif
