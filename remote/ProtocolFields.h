// The fields of the core's types that messages carry, listed once each,
// and the libmsgpack-cxx adaptors that write and read every type whose
// fields are listed (a message's or a core type's) from that one list.

#ifndef KESTROW_REMOTE_PROTOCOLFIELDS_H
#define KESTROW_REMOTE_PROTOCOLFIELDS_H

#include "Protocol.h"
#include "TextBytes.h"

#include <msgpack.hpp>

#include <type_traits>
#include <utility>

namespace protocol {

// The field list of a core type, in the form of the messages' own
// Fields(self, visit). Specialised below for each core type a message
// carries.
template <typename T> struct Layout
{
    // Read by HasFields. With false, a type without Fields of its own is left to msgpack's own
    // adaptors, as numbers, flags and vectors are; a type unknown there too does not compile once
    // a message carries it.
    static constexpr bool known = false;
};

// Nested in a row as an array of its own, once for the working file and once for its archive, so
// each set of facts counts ten objects towards MaxMessageObjects: the array and its nine fields.
template <> struct Layout<FileFacts>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& f, Visit&& visit)
    {
        // Position alone tells the fields apart, since no names travel. Adding, dropping or moving
        // one here changes the messages for both sides, which calls for a new ProtocolVersion,
        // though no message type was touched.
        visit(f.exists, f.modifiedSeconds, f.modifiedNanoseconds, f.changedSeconds,
              f.changedNanoseconds, f.size, f.device, f.inode, f.mode);
    }
};

template <> struct Layout<FileRow>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& row, Visit&& visit)
    {
        // A member not listed here never travels, and a row just read holds for it whatever a new
        // FileRow starts with. Fields in Bytes must be std::string, the one type BytesField is
        // read back into.
        visit(Bytes(row.folder), Bytes(row.name), row.facts, Bytes(row.archivePath),
              row.archiveFacts, Bytes(row.head), Bytes(row.lockHolder), Bytes(row.lockRevision),
              row.status, row.lockFileSince, row.unreadable, row.problem, row.problemErrno,
              row.lastReadStatus, Bytes(row.heldRevision));
    }
};

template <> struct Layout<LoggedRevision>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& r, Visit&& visit)
    {
        // The log message goes as bytes, not as text, so it arrives unchanged whatever encoding
        // its author wrote it in.
        visit(Bytes(r.folder), Bytes(r.name), Bytes(r.revision), Bytes(r.from), r.date,
              Bytes(r.author), Bytes(r.message));
    }
};

template <> struct Layout<FileTarget>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& file, Visit&& visit)
    {
        // The directory and name are wxStrings but name files, so Path sends them through ToBytes
        // and back through FromBytes as bin. The lock's holder and revision are the window's texts
        // and go as str.
        visit(Path(file.directory), Path(file.name), file.status, Text(file.lockHolder),
              Text(file.lockRevision));
    }
};

template <> struct Layout<CheckInChoices>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& c, Visit&& visit)
    {
        // The two flags sit between the texts in the array, so this order, not one grouped by
        // type, is what both sides must keep.
        visit(Text(c.text), Text(c.description), c.keepLocked, c.binary, Text(c.revision));
    }
};

template <> struct Layout<HolderNotice>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& n, Visit&& visit)
    {
        visit(n.byMail, Text(n.reason));
    }
};

// The order's time (now) is not sent: the agent's own clock says which
// lock files are stale there.
template <> struct Layout<WorkOrder>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& o, Visit&& visit)
    {
        // The operation and the lists of files go through adaptors of their own, and a failure in
        // any of them fails the whole order: one operation number out of range, and Decode returns
        // false rather than giving an order partly filled. As now is left out, an order just read
        // has a new WorkOrder's value there until the receiver sets it.
        visit(o.operation, o.files, o.choices, o.binary, o.lock, Text(o.revision),
              TextList(o.revisions), Text(o.keywordMode), o.destinations, o.notice);
    }
};

template <> struct Layout<NewRevision>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& r, Visit&& visit)
    {
        visit(Text(r.revision), r.newBranch);
    }
};

template <> struct Layout<FileLook>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& l, Visit&& visit)
    {
        // The lock file is named by its path and so goes as bytes, while the tagged revision and
        // keyword mode go as UTF-8 text.
        visit(l.uncheckedChanges, l.hardLinked, l.writable, Path(l.lockFile), l.lockFileSince,
              l.created, Text(l.taggedRevision), Text(l.keywordMode), l.mailTransport);
    }
};

template <> struct Layout<ComparedFile>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& f, Visit&& visit)
    {
        // A file's contents may hold NULs or be in any encoding, which bin with its length carries
        // unchanged.
        visit(Bytes(f.bytes), Bytes(f.patchHeader));
    }
};

template <> struct Layout<ComparedPair>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& p, Visit&& visit)
    {
        visit(p.older, p.newer, p.binaryArchive);
    }
};

template <> struct Layout<ComparisonRequest>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& r, Visit&& visit)
    {
        // The file nests as a FileTarget's array, so a Read's comparison is four elements, the
        // first itself an array of five.
        visit(r.file, Bytes(r.patchName), Text(r.older), Text(r.newer));
    }
};

template <> struct Layout<RevisionLogRow>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& r, Visit&& visit)
    {
        // The date is a text here, as the window shows it, unlike the date of a LoggedRevision,
        // which is sent as itself.
        visit(Text(r.revision), Text(r.description), Text(r.date), Text(r.author), Text(r.tags),
              Text(r.message));
    }
};

template <> struct Layout<RevisionLock>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& l, Visit&& visit)
    {
        visit(Text(l.holder), Text(l.revision));
    }
};

template <> struct Layout<RevisionLog>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& log, Visit&& visit)
    {
        // Rows and locks are lists of types with a Layout, so msgpack's vector adaptor calls the
        // ones below for each item. The symbols are plain texts and need TextList to go as str.
        visit(log.rows, TextList(log.symbols), Text(log.head), Text(log.defaultBranch), log.locks,
              Text(log.keywordMode));
    }
};

template <> struct Layout<FileHistory>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& h, Visit&& visit)
    {
        // The deepest part is a row of the log, five arrays down: message, history, log, rows,
        // row. That is well under the MaxDepth of 16 that Decode enforces; a type nested further
        // in has to stay under it too.
        visit(h.log, h.problems, h.read);
    }
};

template <> struct Layout<MergeResult>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& m, Visit&& visit)
    {
        visit(m.problems, m.merged, m.conflicts);
    }
};

template <> struct Layout<WorkingDiff>
{
    static constexpr bool known = true;
    template <typename Self, typename Visit> static void Fields(Self& d, Visit&& visit)
    {
        // The kind is checked against the known ones as it is read. The hunks quote lines of the
        // file, so they go as bytes like the file's own contents.
        visit(d.kind, Bytes(d.revision), Bytes(d.workingTime), Bytes(d.hunks), d.added, d.removed,
              d.problem, d.problemErrno);
    }
};

// ToolProblems keeps its fields to itself: it travels as what it tells.
struct ToolProblemsFields
{
    // Filled from ToolProblems when written and handed to ToolProblems::Told when read. The two
    // flags are sent beside the lines, so the receiver need not work them out from whether there
    // are lines.
    wxArrayString lines;
    wxArrayString notKept;
    bool any = false;
    bool toolMissing = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(TextList(self.lines), TextList(self.notKept), self.any, self.toolMissing);
    }
};

namespace detail {

// A visit that takes any fields, for telling which types list theirs.
struct AnyFields
{
    // Accepts no fields as well, which a Cancel needs, since its visit is called with none.
    template <typename... Fields> void operator()(Fields&&...) const {}
};

// The fallback, taken when the test below does not compile for T: a core type, or a type such as
// an int that has no members at all.
template <typename T, typename = void> struct OwnFields : std::false_type
{
};
// Chosen when T::Fields can be called with a T and a visit. The call is never run, only checked
// inside decltype, so a type needs no base class or mark to be recognised.
template <typename T>
struct OwnFields<T, std::void_t<decltype(T::Fields(std::declval<T&>(), AnyFields()))>>
    : std::true_type
{
};

} // namespace detail

// Whether T's fields are listed, by itself or in its Layout.
template <typename T>
constexpr bool HasFields =
    detail::OwnFields<std::remove_const_t<T>>::value || Layout<std::remove_const_t<T>>::known;

// Calls visit with every field of value, as its type lists them.
template <typename T, typename Visit> void VisitFields(T& value, Visit&& visit)
{
    using Plain = std::remove_const_t<T>;
    // A type's own Fields win over a Layout. The call is given value with its const kept, while
    // the lookup uses the plain type, as Layouts are specialised for that alone.
    if constexpr (detail::OwnFields<Plain>::value)
        Plain::Fields(value, std::forward<Visit>(visit));
    else
        Layout<Plain>::Fields(value, std::forward<Visit>(visit));
}

} // namespace protocol

namespace msgpack {
// The adaptors must be specialised in the same versioned namespace as msgpack's primary templates;
// this macro opens it.
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS)
{
    namespace adaptor {

    // A type with listed fields: an array of them, in order; read back
    // only from an array of exactly as many.
    template <typename T> struct pack<T, typename std::enable_if<protocol::HasFields<T>>::type>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o, const T& value) const
        {
            // Since value is const, T is deduced const and Bytes(x) gives a BytesField<const
            // std::string>. The pack adaptors below are therefore templates, or name const, where
            // the convert ones name the plain type.
            protocol::VisitFields(value, [&o](const auto&... fields) {
                // A RevisionLock, for example, becomes an array of two strings. A message itself
                // does not pass here: Encode writes its fields into one array with the kind and
                // request before them.
                o.pack_array(static_cast<uint32_t>(sizeof...(fields)));
                (o.pack(fields), ...);
            });
            return o;
        }
    };

    template <typename T> struct convert<T, typename std::enable_if<protocol::HasFields<T>>::type>
    {
        // Reads nested types and also a whole message's fields, which ReadBody passes as an array.
        // A throw may leave value half filled; Decode catches it and empties the message.
        const msgpack::object& operator()(const msgpack::object& o, T& value) const
        {
            if (o.type != msgpack::type::ARRAY)
                throw msgpack::type_error();
            // Plain fields arrive as references to members and the wrapped ones as temporaries
            // that refer to them. Both are lvalues once named, as convert requires, and what is
            // read lands in value itself.
            protocol::VisitFields(value, [&o](auto&&... fields) {
                // Checked before the first field is read, because next below steps once per field
                // and would otherwise run past a short array. A Cancel passes with an array of
                // none.
                if (o.via.array.size != sizeof...(fields))
                    throw msgpack::type_error();
                // The comma fold runs left to right, so the first listed field takes the first
                // element, matching the order pack wrote.
                const msgpack::object* next = o.via.array.ptr;
                (next++->convert(fields), ...);
            });
            return o;
        }
    };

    template <typename S> struct pack<protocol::BytesField<S>>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const protocol::BytesField<S>& field) const
        {
            // The header announces the length, and exactly that many bytes must follow, or the
            // next field would be read from the wrong place.
            o.pack_bin(static_cast<uint32_t>(field.value.size()));
            o.pack_bin_body(field.value.data(), static_cast<uint32_t>(field.value.size()));
            return o;
        }
    };

    template <> struct convert<protocol::BytesField<std::string>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::BytesField<std::string>& field) const
        {
            // A str is refused here, as a bin is by the text adaptors, so a field moved from Bytes
            // to Text is a change of protocol.
            if (o.type != msgpack::type::BIN)
                throw msgpack::type_error();
            // Copied by length, so NULs are kept, and the string outlives the handle in Decode
            // that owns the object.
            field.value.assign(o.via.bin.ptr, o.via.bin.size);
            return o;
        }
    };

    template <typename W> struct pack<protocol::PathField<W>>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const protocol::PathField<W>& field) const
        {
            // Kept in a named string because the field made from it holds a reference, not a copy.
            const std::string bytes(ToBytes(field.value));
            return o.pack(protocol::Bytes(bytes));
        }
    };

    template <> struct convert<protocol::PathField<wxString>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::PathField<wxString>& field) const
        {
            std::string bytes;
            protocol::BytesField<std::string> read{bytes};
            // Reuses the byte string's reader, and with it the refusal of anything but bin.
            o.convert(read);
            field.value = FromBytes(bytes.c_str());
            return o;
        }
    };

    template <typename W> struct pack<protocol::TextField<W>>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const protocol::TextField<W>& field) const
        {
            // The buffer must live until the body is written. Its length is in bytes, not
            // characters: a text of three characters, one of them taking two bytes, is announced
            // as 4.
            const wxScopedCharBuffer utf8 = field.value.utf8_str();
            o.pack_str(static_cast<uint32_t>(utf8.length()));
            o.pack_str_body(utf8.data(), static_cast<uint32_t>(utf8.length()));
            return o;
        }
    };

    // A std::string in Text, such as a Failure's sentence, is UTF-8 already and goes without
    // conversion.
    template <> struct pack<protocol::TextField<const std::string>>
    {
        template <typename Stream>
        msgpack::packer<Stream>&
        operator()(msgpack::packer<Stream>& o,
                   const protocol::TextField<const std::string>& field) const
        {
            o.pack_str(static_cast<uint32_t>(field.value.size()));
            o.pack_str_body(field.value.data(), static_cast<uint32_t>(field.value.size()));
            return o;
        }
    };

    template <> struct convert<protocol::TextField<std::string>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::TextField<std::string>& field) const
        {
            if (o.type != msgpack::type::STR)
                throw msgpack::type_error();
            field.value.assign(o.via.str.ptr, o.via.str.size);
            return o;
        }
    };

    template <> struct convert<protocol::TextField<wxString>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::TextField<wxString>& field) const
        {
            if (o.type != msgpack::type::STR)
                throw msgpack::type_error();
            // FromUTF8 gives an empty string for bytes that are not UTF-8, so such a text arrives
            // empty and the message is still read.
            field.value = wxString::FromUTF8(o.via.str.ptr, o.via.str.size);
            return o;
        }
    };

    // Lists of byte strings and of texts: arrays of each, in order.
    template <typename L> struct pack<protocol::BytesListField<L>>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const protocol::BytesListField<L>& field) const
        {
            o.pack_array(static_cast<uint32_t>(field.value.size()));
            for (const auto& item : field.value)
                o.pack(protocol::Bytes(item));
            return o;
        }
    };

    template <typename L> struct convert<protocol::BytesListField<L>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::BytesListField<L>& field) const
        {
            if (o.type != msgpack::type::ARRAY)
                throw msgpack::type_error();
            field.value.clear();
            // The size is the sender's claim, but Decode has by then counted the whole message
            // against MaxMessageObjects.
            field.value.reserve(o.via.array.size);
            for (const msgpack::object& item : o.via.array) {
                // The item is added first and read in place, so no string is copied into the list.
                field.value.emplace_back();
                protocol::BytesField<std::string> read{field.value.back()};
                item.convert(read);
            }
            return o;
        }
    };

    template <typename L> struct pack<protocol::TextListField<L>>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const protocol::TextListField<L>& field) const
        {
            o.pack_array(static_cast<uint32_t>(field.value.size()));
            for (const wxString& item : field.value)
                o.pack(protocol::Text(item));
            return o;
        }
    };

    template <typename L> struct convert<protocol::TextListField<L>>
    {
        const msgpack::object& operator()(const msgpack::object& o,
                                          protocol::TextListField<L>& field) const
        {
            if (o.type != msgpack::type::ARRAY)
                throw msgpack::type_error();
            field.value.clear();
            for (const msgpack::object& item : o.via.array) {
                wxString text;
                protocol::TextField<wxString> read{text};
                item.convert(read);
                // Works for a wxArrayString as well as for a vector of wxString, so one adaptor
                // reads both.
                field.value.push_back(text);
            }
            return o;
        }
    };

    // An operation: its number, read back only when it names one.
    template <> struct pack<Operation>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o, Operation operation) const
        {
            return o.pack(static_cast<uint32_t>(operation));
        }
    };

    template <> struct convert<Operation>
    {
        const msgpack::object& operator()(const msgpack::object& o, Operation& operation) const
        {
            const uint32_t number = o.as<uint32_t>();
            // Both ends are inclusive, and the check takes the numbers between them to have no
            // gaps. An operation added outside CheckIn to Rename is refused until these bounds are
            // moved.
            if (number < static_cast<uint32_t>(Operation::CheckIn) ||
                number > static_cast<uint32_t>(Operation::Rename))
                throw msgpack::type_error();
            operation = static_cast<Operation>(number);
            return o;
        }
    };

    // What a comparison gave: its number, read back only when it names one.
    template <> struct pack<WorkingDiff::Kind>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            WorkingDiff::Kind kind) const
        {
            return o.pack(static_cast<uint32_t>(kind));
        }
    };

    template <> struct convert<WorkingDiff::Kind>
    {
        const msgpack::object& operator()(const msgpack::object& o, WorkingDiff::Kind& kind) const
        {
            const uint32_t number = o.as<uint32_t>();
            // The number is unsigned, so with kinds counted from 0 one bound is enough. A kind
            // added after Failed has to take its place here.
            if (number > static_cast<uint32_t>(WorkingDiff::Kind::Failed))
                throw msgpack::type_error();
            kind = static_cast<WorkingDiff::Kind>(number);
            return o;
        }
    };

    template <> struct pack<ToolProblems>
    {
        template <typename Stream>
        msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& o,
                                            const ToolProblems& problems) const
        {
            protocol::ToolProblemsFields fields;
            fields.lines = problems.Lines();
            fields.notKept = problems.NotKeptLines();
            fields.any = problems.Any();
            fields.toolMissing = problems.ToolMissing();
            return o.pack(fields);
        }
    };

    template <> struct convert<ToolProblems>
    {
        const msgpack::object& operator()(const msgpack::object& o, ToolProblems& problems) const
        {
            protocol::ToolProblemsFields fields;
            // Goes through the adaptor for listed fields, so anything but an array of four is
            // refused before problems is touched.
            o.convert(fields);
            problems =
                ToolProblems::Told(fields.lines, fields.notKept, fields.any, fields.toolMissing);
            return o;
        }
    };

    } // namespace adaptor
}
} // namespace msgpack

#endif
