// The path box's words as a folder here or an address elsewhere.

#include "PlaceAddress.h"

#include "RemoteAddress.h"
#include "TextBytes.h"

#include <wx/filefn.h>

bool NamesOtherMachine(const wxString& text)
{
    RemoteAddress address;
    std::string problem;
    return ParseAddress(std::string(ToBytes(text)), address, problem) != AddressKind::Local;
}

wxString AbsoluteDirectory(const wxString& dir)
{
    return dir.StartsWith("/") ? dir : wxGetCwd() + "/" + dir;
}
