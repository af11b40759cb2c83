// The INI library for the program's own text: wide strings in, UTF-8 in
// the file.

#include "IniFile.h"

#include "ini.h"

namespace {

// UTF-8 bytes of a wide argument; an empty text when it cannot be converted.
wxCharBuffer Utf8(const wxString& text)
{
    wxCharBuffer bytes = text.utf8_str();
    return bytes.data() ? bytes : wxCharBuffer("");
}

// The bytes follow the file-name conversion, which need not be UTF-8; a name that cannot be
// converted becomes an empty text.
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

bool IniFile::HasKey(const wxString& section, const wxString& key) const
{
    return IniHasKey(Utf8(section), Utf8(key), FileNameBytes(m_fileName));
}

void IniChanges::Set(const wxString& section, const wxString& key, const wxString& value)
{
    // The converted buffers last only until the end of this statement, so Change holds its own
    // std::string copies.
    m_changes.push_back({Utf8(section).data(), Utf8(key).data(), Utf8(value).data(), false});
}

void IniChanges::SetLong(const wxString& section, const wxString& key, long value)
{
    Set(section, key, wxString::Format("%ld", value));
}

// Order counts: a value Set earlier in this section is dropped with it, one Set later stays.
void IniChanges::DeleteSection(const wxString& section)
{
    m_changes.push_back({Utf8(section).data(), std::string(), std::string(), true});
}

bool IniFile::Write(const IniChanges& changes)
{
    // The entries only borrow pointers into the strings of changes, which outlive the call; the
    // loop takes each change by reference, since pointers into a copy would dangle. A null key
    // asks for the section to be dropped, while an empty value is still stored, as key= with
    // nothing after it.
    std::vector<IniChange> made;
    for (const IniChanges::Change& change : changes.m_changes)
        made.push_back({change.section.c_str(),
                        change.deletesSection ? nullptr : change.key.c_str(),
                        change.deletesSection ? nullptr : change.value.c_str()});
    return IniWriteChanges(made.data(), made.size(), FileNameBytes(m_fileName));
}
