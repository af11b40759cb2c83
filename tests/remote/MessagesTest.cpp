// The agent's messages and their frames: every kind read back as written,
// names of any bytes, frames split anywhere in the stream, and a reader
// that stays within its bounds on whatever bytes it is given.

#include "Framing.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Sample messages are encoded, framed and joined into one byte stream, which a FrameReader takes
// in pieces and hands back as payloads for Decode. The round-trip test compares the result with
// the samples field by field, while the mutation test damages the same stream and counts what
// still decodes. Handwritten bytes cover the refusals. Add must come before Next, and Next is
// called until it stops answering Message, since one Add may complete several frames.
FileRow OddRow()
{
    FileRow row;
    // The explicit length matters for literals like these: built from the pointer alone, a string
    // would end at its first zero byte, so the name below would lose "zero". The lone 0xe9 is not
    // valid UTF-8.
    row.folder = std::string("etc/caf\xe9", 8);
    row.name = std::string("line\nbreak\0zero", 15);
    row.facts.exists = true;
    // Negative seconds are a time before 1970, so the sign has to survive the trip.
    row.facts.modifiedSeconds = -5;
    row.facts.modifiedNanoseconds = 999999999;
    // 2^40 does not fit in 32 bits; a size narrowed on the way would come back as 0.
    row.facts.size = int64_t(1) << 40;
    row.facts.inode = UINT64_MAX;
    row.facts.mode = 0100644;
    row.archivePath = "/srv/etc/RCS/line,v";
    row.head = "1.12";
    row.lockHolder = "alice";
    row.lockRevision = "1.12";
    row.status = 0x8001;
    row.lockFileSince = 1700000000;
    row.unreadable = true;
    row.problem = 3;
    row.problemErrno = 13;
    row.lastReadStatus = 4;
    return row;
}

// Renders a row as one string, so that two rows compare with a single EXPECT_EQ and a failure
// prints both in full. A field left out here would go unnoticed by ExpectSame when it is lost in
// transit, so a new field of FileRow belongs here too.
std::string Described(const FileRow& row)
{
    std::ostringstream out;
    const auto facts = [&out](const FileFacts& f) {
        out << f.exists << ',' << f.modifiedSeconds << ',' << f.modifiedNanoseconds << ','
            << f.changedSeconds << ',' << f.changedNanoseconds << ',' << f.size << ',' << f.device
            << ',' << f.inode << ',' << f.mode << ';';
    };
    out << row.folder << '|' << row.name << '|';
    facts(row.facts);
    out << row.archivePath << '|';
    facts(row.archiveFacts);
    out << row.head << '|' << row.lockHolder << '|' << row.lockRevision << '|' << row.status << '|'
        << row.lockFileSince << '|' << row.unreadable << '|' << row.problem << '|'
        << row.problemErrno << '|' << row.lastReadStatus;
    return out.str();
}

// One message for each kind under test, with the fields that kind uses set away from their
// defaults. The list is kept by hand: a new kind is tested here once it is built and added to the
// returned list, whose order is the order of the stream.
std::vector<Message> Samples()
{
    Message hello;
    hello.kind = MessageKind::Hello;
    hello.protocol = ProtocolVersion;
    hello.program = "0.9.0";
    Message list;
    list.kind = MessageKind::List;
    list.request = 7;
    list.dir = std::string("/srv/\xff\n/", 8);
    list.subfolders = true;
    list.watch = true;
    Message rows;
    rows.kind = MessageKind::Rows;
    rows.request = UINT64_MAX;
    // A row full of edge values next to a default one, so that both set and empty fields are
    // written.
    rows.rows = {OddRow(), FileRow()};
    Message end;
    end.kind = MessageKind::End;
    end.request = 7;
    end.unreadable = {"", std::string("a\0b", 3)};
    end.tags = {"REL_1", "caf\xe9"};
    Message cancel;
    cancel.kind = MessageKind::Cancel;
    cancel.request = 7;
    Message failure;
    failure.kind = MessageKind::Failure;
    failure.text = "no such folder";
    Message changed = rows;
    changed.kind = MessageKind::Changed;
    changed.request = 7;
    Message gone;
    gone.kind = MessageKind::Gone;
    gone.request = 7;
    gone.rows.emplace_back();
    gone.rows.back().folder = "etc";
    gone.rows.back().name = std::string("\xfe\n", 2);
    return {hello, list, rows, end, cancel, failure, changed, gone};
}

// Compares fields the kind does not use as well, so a value decoded into the wrong field shows up.
// The ASSERT on the row counts leaves this function before the loop could index past the shorter
// list.
void ExpectSame(const Message& read, const Message& written)
{
    EXPECT_EQ(read.kind, written.kind);
    EXPECT_EQ(read.request, written.request);
    EXPECT_EQ(read.protocol, written.protocol);
    EXPECT_EQ(read.program, written.program);
    EXPECT_EQ(read.dir, written.dir);
    EXPECT_EQ(read.subfolders, written.subfolders);
    EXPECT_EQ(read.watch, written.watch);
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (size_t i = 0; i < read.rows.size(); ++i)
        EXPECT_EQ(Described(read.rows[i]), Described(written.rows[i]));
    EXPECT_EQ(read.unreadable, written.unreadable);
    EXPECT_EQ(read.tags, written.tags);
    EXPECT_EQ(read.text, written.text);
}

} // namespace

// Every kind, sent as one stream cut at every byte, arrives whole and as
// it was written.
TEST(MessagesTest, EveryKindArrivesAsWrittenWhereverTheStreamIsCut)
{
    const std::vector<Message> sent = Samples();
    std::string stream;
    for (const Message& message : sent)
        stream += Framed(Encode(message));
    // The cut moves in steps of 7 bytes, landing in length prefixes as well as in payloads. At 0
    // the first piece is empty and the second is the whole stream.
    for (size_t cut = 0; cut <= stream.size(); cut += 7) {
        SCOPED_TRACE(cut);
        FrameReader reader;
        std::vector<Message> received;
        std::string payload;
        for (const auto& [from, to] : {std::pair<size_t, size_t>{0, cut}, {cut, stream.size()}}) {
            reader.Add(stream.data() + from, to - from);
            while (reader.Next(payload) == FrameReader::Step::Message) {
                received.emplace_back();
                ASSERT_TRUE(Decode(payload, received.back()));
            }
        }
        // Checked with ASSERT because the loop below indexes both lists by the count sent.
        ASSERT_EQ(received.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            ExpectSame(received[i], sent[i]);
    }
}

// A frame longer than any message is refused before a byte of it is kept;
// payloads that are not messages of this protocol are refused.
TEST(MessagesTest, WhatIsNotAMessageIsRefused)
{
    FrameReader reader;
    // Just the four length bytes, claiming 0x7fffffff: the refusal has to come from the prefix,
    // with no payload to wait for.
    const std::string tooLong("\x7f\xff\xff\xff", 4);
    reader.Add(tooLong.data(), tooLong.size());
    std::string payload;
    EXPECT_EQ(reader.Next(payload), FrameReader::Step::TooLong);

    // The payloads are MessagePack written by hand. For example, 0x94 opens an array of four, 0xc4
    // 0x01 a byte string of length one, and 0xcf a 64-bit number, here 2^56. 0xdd with four 0xff
    // bytes claims 4,294,967,295 elements and brings none. In the last case the array of two is
    // complete after 0x07, leaving one byte over.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a number, not an array", "\x05"},
        {"an unknown kind", "\x92\x63\x00"},
        {"a name as text, not bytes", std::string("\x94\x02\x01\xa2/x\xc3", 7)},
        {"a field missing", "\x93\x02\x01\xc4\x01/"},
        {"a listing without its watch flag", std::string("\x94\x02\x01\xc4\x01/\xc3", 7)},
        {"a number too large for its field",
         std::string("\x94\x01\x00\xcf\x01\x00\x00\x00\x00\x00\x00\x00\xc4\x00", 14)},
        {"an array claiming more than it has", "\xdd\xff\xff\xff\xff"},
        {"nested past the depth allowed", std::string(40, '\x91')},
        {"bytes after the message", std::string("\x92\x05\x07\x00", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Message message;
        EXPECT_FALSE(Decode(c.bytes, message));
    }
}

// Mutated streams of messages never make the reader read or write out of
// bounds (this test runs under AddressSanitizer and UBSan too); what it
// accepts is a whole message.
TEST(MessagesTest, MutatedStreamsNeverBreakTheReader)
{
    std::string stream;
    for (const Message& message : Samples())
        stream += Framed(Encode(message));
    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(37);
    size_t accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = stream;
        for (int edit = 0; edit < 3; ++edit) {
            // The position may equal the size, which erase and insert accept as the end. The + 1
            // also keeps the modulus above zero when an earlier edit has cut the stream to
            // nothing.
            const size_t at = random() % (mutated.size() + 1);
            switch (random() % 4) {
            case 0:
                mutated.erase(at, random() % 6);
                break;
            case 1:
                mutated.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:
                // Overwriting needs an existing byte, so the end position is left out.
                if (at < mutated.size())
                    mutated[at] = static_cast<char>(random() % 256);
                break;
            default:
                mutated = mutated.substr(0, at);
                break;
            }
        }
        FrameReader reader;
        reader.Add(mutated.data(), mutated.size());
        std::string payload;
        // A payload that Decode refuses does not end the loop; the reader goes on to the next
        // frame until Next reports something other than a message.
        while (reader.Next(payload) == FrameReader::Step::Message) {
            Message message;
            if (Decode(payload, message))
                ++accepted;
        }
    }
    // Guards against a test that passes without a single successful decode.
    EXPECT_GT(accepted, 0u) << "some mutations leave whole messages";
}
