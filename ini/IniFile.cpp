#include "IniFile.h"

#include "ini.h"

namespace {

// UTF-8 bytes of a wide argument; an empty text when it cannot be converted.
wxCharBuffer Utf8(const wxString& text)
{
    wxCharBuffer bytes = text.utf8_str();
    return bytes.data() ? bytes : wxCharBuffer("");
}

wxCharBuffer FileNameBytes(const wxString& fileName)
{
    wxCharBuffer bytes = fileName.fn_str();
    return bytes.data() ? bytes : wxCharBuffer("");
}

} // namespace

wxString IniFile::ReadString(const wxString& section, const wxString& key,
                             const wxString& deflt) const
{
    char buffer[INI_LINE_SIZE];
    const size_t length = IniReadString(Utf8(section), Utf8(key), Utf8(deflt), buffer,
                                        sizeof buffer, FileNameBytes(m_fileName));
    return wxString::FromUTF8(buffer, length);
}

bool IniFile::ReadBool(const wxString& section, const wxString& key, bool deflt) const
{
    return IniReadBool(Utf8(section), Utf8(key), deflt, FileNameBytes(m_fileName));
}

bool IniFile::WriteString(const wxString& section, const wxString& key, const wxString& value)
{
    return IniWriteString(Utf8(section), Utf8(key), Utf8(value), FileNameBytes(m_fileName));
}

bool IniFile::WriteLong(const wxString& section, const wxString& key, long value)
{
    return IniWriteLong(Utf8(section), Utf8(key), value, FileNameBytes(m_fileName));
}

bool IniFile::DeleteSection(const wxString& section)
{
    return IniWriteString(Utf8(section), nullptr, nullptr, FileNameBytes(m_fileName));
}
