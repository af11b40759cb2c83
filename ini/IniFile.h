#ifndef KESTROW_INI_INIFILE_H
#define KESTROW_INI_INIFILE_H

#include <wx/string.h>

// One INI file, read and written a value at a time through the byte-level
// INI library. Section names, keys and values travel as UTF-8; the file name
// uses the file-name conversion.
class IniFile
{
public:
    explicit IniFile(const wxString& fileName) : m_fileName(fileName) {}

    const wxString& FileName() const { return m_fileName; }

    // The stored value, at most INI_LINE_SIZE - 1 bytes of UTF-8, or deflt.
    wxString ReadString(const wxString& section, const wxString& key, const wxString& deflt) const;
    bool ReadBool(const wxString& section, const wxString& key, bool deflt) const;

    // These return false when the file could not be written; see
    // IniWriteString for what is refused.
    bool WriteString(const wxString& section, const wxString& key, const wxString& value);
    bool WriteLong(const wxString& section, const wxString& key, long value);
    bool DeleteSection(const wxString& section);

private:
    wxString m_fileName;
};

#endif
