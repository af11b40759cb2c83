// One INI file for the program's own text.

#ifndef KESTROW_INI_INIFILE_H
#define KESTROW_INI_INIFILE_H

#include <wx/string.h>

#include <string>
#include <vector>

// Changes to an INI file that IniFile::Write makes in one write of the
// file, in their order.
class IniChanges
{
public:
    void Set(const wxString& section, const wxString& key, const wxString& value);
    void SetLong(const wxString& section, const wxString& key, long value);
    void DeleteSection(const wxString& section);

private:
    friend class IniFile;
    struct Change
    {
        std::string section;
        std::string key;
        std::string value;
        bool deletesSection;
    };
    std::vector<Change> m_changes;
};

// One INI file, read a value at a time and written a set of changes at a
// time through the byte-level INI library. Section names, keys and values travel as UTF-8; the file
// name uses the file-name conversion.
class IniFile
{
public:
    explicit IniFile(const wxString& fileName) : m_fileName(fileName) {}

    const wxString& FileName() const { return m_fileName; }

    // The stored value, at most INI_LINE_SIZE - 1 bytes of UTF-8, or deflt.
    wxString ReadString(const wxString& section, const wxString& key, const wxString& deflt) const;
    bool ReadBool(const wxString& section, const wxString& key, bool deflt) const;
    // Whether the file holds the key, whatever its value (empty included).
    bool HasKey(const wxString& section, const wxString& key) const;

    // Makes every change and writes the file once (IniWriteChanges).
    bool Write(const IniChanges& changes);

private:
    wxString m_fileName;
};

#endif
