// Writing files below a folder held open by its descriptor, so that no
// name and no link leads out of it.

#ifndef KESTROW_CORE_WRITINGFOLDER_H
#define KESTROW_CORE_WRITINGFOLDER_H

#include <wx/string.h>

#include <string>
#include <sys/types.h>

// A folder this program writes files into for a place: the folder the
// user chose (an export's, a saved file's) or one of the program's own
// temporary folders. It is opened once, following the links of its own
// path (the user chose it so); below it every path is plain names
// (IsPlainName) joined by '/', each folder on the way opened relative to
// the one before without following a link, and made where it is missing;
// files are made without following a link (O_NOFOLLOW), so that what is
// written stays below the folder, whatever names a place sends and
// whatever links stand in the folder. Every result is 0 or the system's
// error number; a path that is not plain names gives EINVAL, a link on
// the way ELOOP or ENOTDIR.
class WritingFolder
{
public:
    explicit WritingFolder(const wxString& path);
    ~WritingFolder();
    WritingFolder(const WritingFolder&) = delete;
    WritingFolder& operator=(const WritingFolder&) = delete;

    // 0 when the folder is open, else why not.
    int OpenError() const { return m_error; }
    const wxString& Path() const { return m_path; }

    // Writes bytes as the file at relative, with mode (less the umask),
    // its folders made as needed (0777 less the umask). Without replace
    // the file must be new (O_EXCL). With replace, one that is there is
    // replaced whole: the new file is written beside it and renamed over
    // it, so that a link there is replaced, not written through.
    int Write(const std::string& relative, const std::string& bytes, mode_t mode,
              bool replace) const;

    // Makes the folder at relative, and the folders on the way, as Write
    // makes them; 0 when it is there.
    int MakeFolder(const std::string& relative) const;

    // Puts the file at from (a file of the program's own, such as a
    // scratch copy in its temporary folder) at relative, replacing what is
    // there as Write does, with its mode and modification time; the file at
    // from is gone afterwards, whether it was put there or not.
    int MoveIn(const wxString& from, const std::string& relative) const;

    // Whether an entry that is not a folder (a file, a link) stands at
    // relative, with no link on the way there: what Write with replace
    // would replace.
    bool Holds(const std::string& relative) const;

private:
    // The folder that holds relative's last name, opened (made, with make)
    // without following links, and that name; -1, with why in error, when
    // there is none.
    int OpenParent(const std::string& relative, bool make, std::string& name, int& error) const;

    wxString m_path;
    int m_fd = -1;
    int m_error = 0;
};

// The system's words for an error number (such as WritingFolder's
// results), in the user's language; empty for 0.
wxString SystemWords(int error);

// The folder of path and its last name, for a file the user named (a
// saved revision, a patch): "/a/b/c" gives "/a/b" and "c", "/c" gives "/"
// and "c".
wxString FolderOfPath(const wxString& path);
std::string NameOfPath(const wxString& path);

#endif
