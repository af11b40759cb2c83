// The messages in MessagePack: written with its packer, read with its
// parser under limits, and checked field by field.

#include "Messages.h"

#include "Framing.h"
#include "TextBytes.h"

#include <msgpack.hpp>

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Written as MessagePack's bin type, not its str type, because Fields::Bytes takes nothing else.
// The header gives the length and the body must follow it at once.
void PackBytes(Packer& packer, const std::string& bytes)
{
    packer.pack_bin(static_cast<uint32_t>(bytes.size()));
    packer.pack_bin_body(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The fields travel without names, so their order here is their only meaning. Fields::Facts reads
// them in the same order, and the two must change together.
void PackFacts(Packer& packer, const FileFacts& facts)
{
    packer.pack_array(9);
    packer.pack(facts.exists);
    packer.pack(facts.modifiedSeconds);
    packer.pack(facts.modifiedNanoseconds);
    packer.pack(facts.changedSeconds);
    packer.pack(facts.changedNanoseconds);
    packer.pack(facts.size);
    packer.pack(facts.device);
    packer.pack(facts.inode);
    packer.pack(facts.mode);
}

// The number of items PackRow writes, with each FileFacts counted as one because it is an array of
// its own. MessagePack states an array's length before its items, so a wrong number would make the
// parser take what follows the row for part of it, or leave part of the row outside.
const uint32_t RowFields = 15;

// Fields::Row is the counterpart and reads in this order. Names and paths are already bytes in a
// FileRow, so they go through PackBytes with no conversion.
void PackRow(Packer& packer, const FileRow& row)
{
    packer.pack_array(RowFields);
    PackBytes(packer, row.folder);
    PackBytes(packer, row.name);
    PackFacts(packer, row.facts);
    PackBytes(packer, row.archivePath);
    PackFacts(packer, row.archiveFacts);
    PackBytes(packer, row.head);
    PackBytes(packer, row.lockHolder);
    PackBytes(packer, row.lockRevision);
    packer.pack(row.status);
    packer.pack(row.lockFileSince);
    packer.pack(row.unreadable);
    packer.pack(row.problem);
    packer.pack(row.problemErrno);
    packer.pack(row.lastReadStatus);
    PackBytes(packer, row.heldRevision);
}

// Texts of the window (messages, the tools' words) travel as UTF-8 bytes.
void PackText(Packer& packer, const wxString& text)
{
    PackBytes(packer, std::string(text.utf8_str()));
}

// Paths and names as the file system's bytes.
void PackPath(Packer& packer, const wxString& path)
{
    PackBytes(packer, std::string(ToBytes(path)));
}

// Each file is an array of three inside the list, so the list takes one place in the message
// however many files it has. Fields::Targets refuses a file whose array is not exactly three long.
void PackTargets(Packer& packer, const std::vector<FileTarget>& files)
{
    packer.pack_array(static_cast<uint32_t>(files.size()));
    for (const FileTarget& file : files) {
        packer.pack_array(3);
        PackPath(packer, file.directory);
        PackPath(packer, file.name);
        packer.pack(file.status);
    }
}

void PackTexts(Packer& packer, const wxArrayString& lines)
{
    packer.pack_array(static_cast<uint32_t>(lines.size()));
    for (const wxString& line : lines)
        PackText(packer, line);
}

// Writes six items straight into the caller's array, with no array header of its own. PackDone's
// caller counts them, so a field added here changes the count in Encode too.
void PackPairFields(Packer& packer, const Message& message)
{
    packer.pack(message.read);
    PackBytes(packer, message.pair.older.bytes);
    PackBytes(packer, message.pair.older.patchHeader);
    PackBytes(packer, message.pair.newer.bytes);
    PackBytes(packer, message.pair.newer.patchHeader);
    packer.pack(message.pair.binaryArchive);
}

// Writes the 14 items that follow the kind and the request of a Done: four for the problems, six
// from PackPairFields, then the lines, the conflicts, the archive and the looks. Fields::Done
// reads them in the same order.
void PackDone(Packer& packer, const Message& message)
{
    // The problems are taken apart into two lists and two flags, from which Fields::Done puts them
    // together again through ToolProblems::Told.
    PackTexts(packer, message.problems.Lines());
    PackTexts(packer, message.problems.NotKeptLines());
    packer.pack(message.problems.Any());
    packer.pack(message.problems.ToolMissing());
    PackPairFields(packer, message);
    PackTexts(packer, message.lines);
    packer.pack(message.conflicts);
    PackBytes(packer, message.archive);
    packer.pack_array(static_cast<uint32_t>(message.looks.size()));
    for (const FileLook& look : message.looks) {
        // One look is eight items; the two parts of created are written side by side among them,
        // not as an array of their own.
        packer.pack_array(8);
        packer.pack(look.uncheckedChanges);
        packer.pack(look.hardLinked);
        packer.pack(look.writable);
        PackPath(packer, look.lockFile);
        packer.pack(look.lockFileSince);
        PackText(packer, look.created.revision);
        packer.pack(look.created.newBranch);
        PackText(packer, look.taggedRevision);
    }
}

// Writes four items. The one file goes as a list of one, so that PackTargets and Fields::Targets
// serve here too; Fields::Comparison refuses a list of any other length.
void PackComparison(Packer& packer, const ComparisonRequest& request)
{
    PackTargets(packer, {request.file});
    PackBytes(packer, request.patchName);
    PackText(packer, request.older);
    PackText(packer, request.newer);
}

// Writes the 12 items that follow the kind and the request of a Work, in the order Fields::Work
// reads them.
void PackWork(Packer& packer, const Message& message)
{
    const WorkOrder& order = message.order;
    // The operation travels as its enumerator's number, so both sides must number Operation alike.
    // An enumerator put before others would shift the numbers of those after it.
    packer.pack(static_cast<uint32_t>(order.operation));
    PackTargets(packer, order.files);
    PackText(packer, order.choices.text);
    PackText(packer, order.choices.description);
    packer.pack(order.choices.keepLocked);
    packer.pack(order.choices.binary);
    // A list of flags, separate from the single choices.binary just written; the reader likewise
    // fills the two from separate fields.
    packer.pack_array(static_cast<uint32_t>(order.binary.size()));
    for (bool binary : order.binary)
        packer.pack(binary);
    packer.pack(order.lock);
    packer.pack(order.now);
    PackText(packer, order.revision);
    packer.pack_array(static_cast<uint32_t>(order.revisions.size()));
    for (const wxString& revision : order.revisions)
        PackText(packer, revision);
    packer.pack(message.useRcsSubdir);
}

// Reads the fields of one array in order, each checked for its type; the
// first that does not fit makes the whole reading fail.
class Fields
{
public:
    // Anything but an array fails from the start, so a wrong type needs no check by the caller.
    // The array is held by reference and must outlive this object.
    explicit Fields(const msgpack::object& array)
        : m_ok(array.type == msgpack::type::ARRAY), m_array(array)
    {}

    // Once false it stays false: each step only ever adds a condition to m_ok. Callers can
    // therefore read a whole run of fields and ask once at the end.
    bool Ok() const { return m_ok; }
    // Gives 0 after a failure, which also keeps the array's size from being read from an object
    // that is not an array.
    uint32_t Count() const { return m_ok ? m_array.via.array.size : 0; }

    // How many fields were taken. Ok alone shows that none was missing; comparing this with Count
    // shows that none was left over.
    uint32_t Read() const { return m_next; }
    // Fails the reading when bad is true.
    void Refuse(bool bad) { m_ok = m_ok && !bad; }

    // The next field, or null with the reading failed when there is none. The other readers get
    // their fields through this, so a field of the wrong type still uses up its place. The pointer
    // leads into the unpacked message and is good only as long as that is.
    const msgpack::object* Take()
    {
        // m_ok must be tested first: it is what tells that m_array is an array, and so that its
        // size may be read.
        if (!m_ok || m_next >= m_array.via.array.size) {
            m_ok = false;
            return nullptr;
        }
        return &m_array.via.array.ptr[m_next++];
    }

    // Takes an integer only if it fits Number: 4294967296 is refused for a 32-bit unsigned field,
    // whose largest value is 4294967295. When the range check fails, value still gets the cut-down
    // number, so it means something only while Ok holds.
    template <typename Number> void Integer(Number& value)
    {
        const msgpack::object* field = Take();
        if (!field)
            return;
        // MessagePack's parser gives any integer of zero or more this type, even one that was
        // packed from a signed field. A signed field may thus arrive through either branch: 5
        // comes here, -5 through the next.
        if (field->type == msgpack::type::POSITIVE_INTEGER) {
            const uint64_t read = field->via.u64;
            m_ok = m_ok && read <= static_cast<uint64_t>(std::numeric_limits<Number>::max());
            value = static_cast<Number>(read);
        } else if (field->type == msgpack::type::NEGATIVE_INTEGER &&
                   std::numeric_limits<Number>::is_signed) {
            const int64_t read = field->via.i64;
            m_ok = m_ok && read >= static_cast<int64_t>(std::numeric_limits<Number>::min());
            value = static_cast<Number>(read);
        } else {
            // A negative number for an unsigned field ends up here, as do texts, flags, arrays and
            // other types.
            m_ok = false;
        }
    }

    // On failure value keeps what it had.
    void Flag(bool& value)
    {
        const msgpack::object* field = Take();
        // A null field is not followed: Take has set m_ok to false by then, and the && stops
        // there. Bytes relies on the same order.
        m_ok = m_ok && field->type == msgpack::type::BOOLEAN;
        if (m_ok)
            value = field->via.boolean;
    }

    // Copies the bytes out, so that value stays good after the unpacked message is gone. On
    // failure value keeps what it had.
    void Bytes(std::string& value)
    {
        const msgpack::object* field = Take();
        m_ok = m_ok && field->type == msgpack::type::BIN;
        if (m_ok)
            value.assign(field->via.bin.ptr, field->via.bin.size);
    }

    // The facts are one field here and an array inside it. A second Fields walks that array with
    // its own position, and its failure is carried up, since otherwise the outer reading would not
    // know of it.
    void Facts(FileFacts& facts)
    {
        const msgpack::object* field = Take();
        if (!field)
            return;
        Fields inner(*field);
        inner.Flag(facts.exists);
        inner.Integer(facts.modifiedSeconds);
        inner.Integer(facts.modifiedNanoseconds);
        inner.Integer(facts.changedSeconds);
        inner.Integer(facts.changedNanoseconds);
        inner.Integer(facts.size);
        inner.Integer(facts.device);
        inner.Integer(facts.inode);
        inner.Integer(facts.mode);
        m_ok = m_ok && inner.Ok();
    }

    // Reads in PackRow's order. A row that fails midway keeps the fields read before, and the
    // failure reaches Decode's result through Each.
    void Row(FileRow& row)
    {
        const msgpack::object* field = Take();
        if (!field)
            return;
        Fields inner(*field);
        inner.Bytes(row.folder);
        inner.Bytes(row.name);
        inner.Facts(row.facts);
        inner.Bytes(row.archivePath);
        inner.Facts(row.archiveFacts);
        inner.Bytes(row.head);
        inner.Bytes(row.lockHolder);
        inner.Bytes(row.lockRevision);
        inner.Integer(row.status);
        inner.Integer(row.lockFileSince);
        inner.Flag(row.unreadable);
        inner.Integer(row.problem);
        inner.Integer(row.problemErrno);
        inner.Integer(row.lastReadStatus);
        inner.Bytes(row.heldRevision);
        m_ok = m_ok && inner.Ok();
    }

    // Here value is set even on failure, to an empty text. Bytes that are not valid UTF-8 also
    // give an empty text, as wxString::FromUTF8 does, without failing the reading.
    void Text(wxString& value)
    {
        std::string bytes;
        Bytes(bytes);
        value = wxString::FromUTF8(bytes);
    }

    // The counterpart of PackPath, going back through FromBytes instead of UTF-8, so a name that
    // is not valid UTF-8 does not go through Text's conversion. The path ends at its first zero
    // byte, because c_str passes no length.
    void Path(wxString& value)
    {
        std::string bytes;
        Bytes(bytes);
        value = FromBytes(bytes.c_str());
    }

    // Adds to files without emptying it first; the callers here pass lists that are still empty.
    void Targets(std::vector<FileTarget>& files)
    {
        Each([&files](Fields& items) {
            const msgpack::object* field = items.Take();
            if (!field)
                return;
            Fields target(*field);
            files.emplace_back();
            target.Path(files.back().directory);
            target.Path(files.back().name);
            target.Integer(files.back().status);
            // The length is checked as well as the fields, so a file with a fourth item is
            // refused. The lambda may set m_ok of items because it stands inside a member of the
            // class.
            items.m_ok = items.m_ok && target.Ok() && target.Count() == 3;
        });
    }

    void Texts(wxArrayString& lines)
    {
        Each([&lines](Fields& items) {
            wxString line;
            items.Text(line);
            lines.Add(line);
        });
    }

    // Must follow PackDone item by item. It does not stop at a failure: the remaining reads find
    // m_ok false and take nothing, and the message is then refused by Decode.
    void Done(Message& message)
    {
        wxArrayString lines, notKept;
        bool any = false, toolMissing = false;
        Texts(lines);
        Texts(notKept);
        Flag(any);
        Flag(toolMissing);
        // The four parts are read into locals first, because the problems are built in one call
        // from all of them.
        message.problems = ToolProblems::Told(lines, notKept, any, toolMissing);
        Flag(message.read);
        Bytes(message.pair.older.bytes);
        Bytes(message.pair.older.patchHeader);
        Bytes(message.pair.newer.bytes);
        Bytes(message.pair.newer.patchHeader);
        Flag(message.pair.binaryArchive);
        Texts(message.lines);
        Integer(message.conflicts);
        Bytes(message.archive);
        // Each look is read by a Fields of its own, whose result has to be joined to items by
        // hand, as for the files in Targets.
        Each([&message](Fields& items) {
            const msgpack::object* field = items.Take();
            if (!field)
                return;
            Fields look(*field);
            message.looks.emplace_back();
            FileLook& read = message.looks.back();
            look.Flag(read.uncheckedChanges);
            look.Flag(read.hardLinked);
            look.Flag(read.writable);
            look.Path(read.lockFile);
            look.Integer(read.lockFileSince);
            look.Text(read.created.revision);
            look.Flag(read.created.newBranch);
            look.Text(read.taggedRevision);
            items.m_ok = items.m_ok && look.Ok();
        });
    }

    void Comparison(ComparisonRequest& request)
    {
        std::vector<FileTarget> files;
        Targets(files);
        // Checked before front is called, which on an empty list would be undefined behavior.
        m_ok = m_ok && files.size() == 1;
        if (m_ok)
            request.file = files.front();
        Bytes(request.patchName);
        Text(request.older);
        Text(request.newer);
    }

    // Must follow PackWork item by item; the operation is read as a plain number first, so that
    // its range can be checked.
    void Work(Message& message)
    {
        WorkOrder& order = message.order;
        uint32_t operation = 0;
        Integer(operation);
        // Anything outside CheckIn to AddTag fails the reading, so no later code has to meet an
        // unknown operation in a decoded message. An operation added before CheckIn or after
        // AddTag needs this check widened, or its orders are refused.
        m_ok = m_ok && operation >= static_cast<uint32_t>(Operation::CheckIn) &&
               operation <= static_cast<uint32_t>(Operation::AddTag);
        order.operation = static_cast<Operation>(operation);
        Targets(order.files);
        Text(order.choices.text);
        Text(order.choices.description);
        Flag(order.choices.keepLocked);
        Flag(order.choices.binary);
        Each([&order](Fields& items) {
            bool binary = false;
            items.Flag(binary);
            order.binary.push_back(binary);
        });
        Flag(order.lock);
        Integer(order.now);
        Text(order.revision);
        // Texts fills a wxArrayString, so the revisions pass through one on their way to the
        // order's own list.
        wxArrayString revisions;
        Texts(revisions);
        order.revisions.assign(revisions.begin(), revisions.end());
        Flag(message.useRcsSubdir);
    }

    // An array of count items, each read by read.
    template <typename Read> void Each(Read read)
    {
        const msgpack::object* field = Take();
        if (!field)
            return;
        // The list is one field of this array, walked by a Fields of its own. If it is not an
        // array, items has failed already, its count is 0 and read is not called.
        Fields items(*field);
        const uint32_t count = items.Count();
        // Each call of read is expected to take one item. The loop ends at the first that fails,
        // so a list with a bad third item calls read three times, however long the list claims to
        // be.
        for (uint32_t i = 0; i < count && items.Ok(); ++i)
            read(items);
        m_ok = m_ok && items.Ok();
    }

private:
    // Declared before m_array and so set first; the constructor therefore tests its parameter and
    // not the member.
    bool m_ok;
    const msgpack::object& m_array;
    // The place of the next field to take, which is also the number taken so far.
    uint32_t m_next = 0;
};

// What one message may hold: bounded so that a hostile or broken stream
// cannot make the reader build more than a frame's worth.
const msgpack::unpack_limit Limits(1u << 20, 1u << 10, MaxFrameBytes, MaxFrameBytes, 1u << 10, 16);

} // namespace

// Each kind is one flat array: the kind, the request, then the fields of that kind in the order
// Decode reads them. The number given to pack_array counts the kind and the request too, and must
// match what the branch writes: Decode refuses a message with fields missing or left over. The
// length before a frame is not part of the result; Framed adds that.
std::string Encode(const Message& message)
{
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    switch (message.kind) {
    case MessageKind::Hello:
        packer.pack_array(4);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        packer.pack(message.protocol);
        PackBytes(packer, message.program);
        break;
    case MessageKind::List:
    case MessageKind::Log:
        // A List and a Log have the same fields, so watch is written for both and has to be read
        // for both.
        packer.pack_array(5);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackBytes(packer, message.dir);
        packer.pack(message.subfolders);
        packer.pack(message.watch);
        break;
    case MessageKind::Rows:
    case MessageKind::Changed:
    case MessageKind::Gone:
        // The three kinds differ only in their number; the rows are one field, a list, so the
        // count stays three for no rows or for thousands.
        packer.pack_array(3);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        packer.pack_array(static_cast<uint32_t>(message.rows.size()));
        for (const FileRow& row : message.rows)
            PackRow(packer, row);
        break;
    case MessageKind::End:
        // Three lists after the kind and the request. An empty list is still written, as an array
        // of 0, because a field left out would shift those after it.
        packer.pack_array(5);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        packer.pack_array(static_cast<uint32_t>(message.unreadable.size()));
        for (const std::string& folder : message.unreadable)
            PackBytes(packer, folder);
        packer.pack_array(static_cast<uint32_t>(message.tags.size()));
        for (const std::string& tag : message.tags)
            PackBytes(packer, tag);
        packer.pack_array(static_cast<uint32_t>(message.unreadableArchives.size()));
        for (const std::string& path : message.unreadableArchives)
            PackBytes(packer, path);
        break;
    case MessageKind::Revisions:
        packer.pack_array(3);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        packer.pack_array(static_cast<uint32_t>(message.revisions.size()));
        for (const LoggedRevision& revision : message.revisions) {
            // Seven items to a revision, read back in the same order by the Revisions branch of
            // Decode.
            packer.pack_array(7);
            PackBytes(packer, revision.folder);
            PackBytes(packer, revision.name);
            PackBytes(packer, revision.revision);
            PackBytes(packer, revision.from);
            packer.pack(revision.date);
            PackBytes(packer, revision.author);
            PackBytes(packer, revision.message);
        }
        break;
    case MessageKind::Cancel:
        packer.pack_array(2);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        break;
    case MessageKind::Failure:
        packer.pack_array(3);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackBytes(packer, message.text);
        break;
    case MessageKind::Work:
        // Two here and 12 from PackWork.
        packer.pack_array(14);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackWork(packer, message);
        break;
    case MessageKind::Look:
        // A Look borrows the order's list of files, and Decode puts it back there; the rest of the
        // order is not sent.
        packer.pack_array(5);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackTargets(packer, message.order.files);
        packer.pack(message.lookFor);
        PackText(packer, message.tag);
        break;
    case MessageKind::Done:
        // Two here and 14 from PackDone.
        packer.pack_array(16);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackDone(packer, message);
        break;
    case MessageKind::Read:
    case MessageKind::History:
    case MessageKind::Merge:
    case MessageKind::Archive:
        // Two here and four from PackComparison. The four kinds carry the same request and are
        // told apart by their number alone.
        packer.pack_array(6);
        packer.pack(static_cast<uint32_t>(message.kind));
        packer.pack(message.request);
        PackComparison(packer, message.comparison);
        break;
    }
    return std::string(buffer.data(), buffer.size());
}

// Turns the bytes of one message back into a Message. False when they are malformed, exceed
// Limits, are followed by more, have an unknown kind, or have a field missing, extra or unfit.
// After false, message may be partly filled and must not be used.
bool Decode(const std::string& bytes, Message& message)
{
    // Clears what an earlier message left, which matters because the lists below are added to and
    // not replaced.
    message = Message();
    msgpack::object_handle handle;
    std::size_t used = 0;
    // The parser reports bytes that are cut short, malformed or beyond Limits by throwing; here
    // that becomes a plain false.
    try {
        handle = msgpack::unpack(bytes.data(), bytes.size(), used, nullptr, nullptr, Limits);
    } catch (const std::exception&) {
        return false;
    }
    // A message is one object, with nothing after it.
    if (used != bytes.size())
        return false;
    // The objects being read belong to handle, so it has to live until the last field has been
    // copied out.
    Fields fields(handle.get());
    uint32_t kind = 0;
    fields.Integer(kind);
    fields.Integer(message.request);
    // The number is not checked yet: one that names no kind falls to the default below.
    message.kind = static_cast<MessageKind>(kind);
    switch (message.kind) {
    case MessageKind::Hello:
        fields.Integer(message.protocol);
        fields.Bytes(message.program);
        break;
    case MessageKind::List:
    case MessageKind::Log:
        fields.Bytes(message.dir);
        fields.Flag(message.subfolders);
        fields.Flag(message.watch);
        break;
    case MessageKind::Rows:
    case MessageKind::Changed:
    case MessageKind::Gone:
        // The row is added first and filled in place, which spares a copy.
        fields.Each([&message](Fields& items) {
            message.rows.emplace_back();
            items.Row(message.rows.back());
        });
        break;
    case MessageKind::End:
        fields.Each([&message](Fields& items) {
            message.unreadable.emplace_back();
            items.Bytes(message.unreadable.back());
        });
        fields.Each([&message](Fields& items) {
            message.tags.emplace_back();
            items.Bytes(message.tags.back());
        });
        fields.Each([&message](Fields& items) {
            message.unreadableArchives.emplace_back();
            items.Bytes(message.unreadableArchives.back());
        });
        break;
    case MessageKind::Revisions:
        fields.Each([&message](Fields& items) {
            const msgpack::object* field = items.Take();
            if (!field)
                return;
            Fields read(*field);
            message.revisions.emplace_back();
            LoggedRevision& revision = message.revisions.back();
            read.Bytes(revision.folder);
            read.Bytes(revision.name);
            read.Bytes(revision.revision);
            read.Bytes(revision.from);
            read.Integer(revision.date);
            read.Bytes(revision.author);
            read.Bytes(revision.message);
            // This lambda stands outside Fields and cannot reach m_ok, so it reports a bad
            // revision through Refuse.
            items.Refuse(!read.Ok());
        });
        break;
    // There is nothing more to read, but the check at the end still holds: a Cancel with a third
    // item is refused.
    case MessageKind::Cancel:
        break;
    case MessageKind::Failure:
        fields.Bytes(message.text);
        break;
    case MessageKind::Work:
        fields.Work(message);
        break;
    case MessageKind::Look:
        fields.Targets(message.order.files);
        fields.Integer(message.lookFor);
        fields.Text(message.tag);
        break;
    case MessageKind::Done:
        fields.Done(message);
        break;
    case MessageKind::Read:
    case MessageKind::History:
    case MessageKind::Merge:
    case MessageKind::Archive:
        fields.Comparison(message.comparison);
        break;
    default:
        return false;
    }
    // Every field read, and none more.
    return fields.Ok() && fields.Count() == fields.Read();
}
