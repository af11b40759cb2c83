// The agent's messages and their frames: every kind of the protocol's one
// list read back as written, each field filled with bytes a message must
// carry as they are; frames split anywhere in the stream; what is not a
// message refused; and a reader that stays within its bounds on whatever
// bytes it is given.

#include "Framing.h"
#include "Protocol.h"
#include "ProtocolFields.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Gives every field of a message a value unlike its default, each one
// different, the edges of numbers and bytes no text holds included.
class Filler
{
public:
    template <typename T>
    std::enable_if_t<protocol::HasFields<T> || std::is_arithmetic_v<T>> Fill(T& value)
    {
        if constexpr (protocol::HasFields<T>)
            protocol::VisitFields(value, [this](auto&&... fields) { (Fill(fields), ...); });
        else if constexpr (std::is_same_v<T, bool>)
            value = true;
        else
            value = Number<T>();
    }

    void Fill(const protocol::BytesField<std::string>& field)
    {
        field.value = std::string("\xff\0\n/..", 6) + std::to_string(++m_count);
    }

    void Fill(const protocol::PathField<wxString>& field)
    {
        field.value = wxString::FromUTF8("/srv/caf\xc3\xa9 line\nbreak ") << ++m_count;
    }

    void Fill(const protocol::TextField<wxString>& field)
    {
        field.value = wxString::FromUTF8("r\xc3\xa9vision \x1b[2J ") << ++m_count;
    }

    void Fill(const protocol::TextField<std::string>& field)
    {
        field.value = "sentence \xe2\x80\xae " + std::to_string(++m_count);
    }

    template <typename L> void Fill(const protocol::BytesListField<L>& field)
    {
        field.value.resize(2);
        for (std::string& item : field.value)
            Fill(protocol::Bytes(item));
    }

    template <typename L> void Fill(const protocol::TextListField<L>& field)
    {
        field.value.clear();
        for (int i = 0; i < 2; ++i) {
            wxString item;
            Fill(protocol::Text(item));
            field.value.push_back(item);
        }
    }

    template <typename T> void Fill(std::vector<T>& items)
    {
        items.resize(2);
        for (T& item : items)
            Fill(item);
    }

    void Fill(std::vector<bool>& flags) { flags = {true, false, true}; }

    // The last operation, the highest number the reader takes.
    void Fill(Operation& operation) { operation = Operation::Rename; }

    void Fill(WorkingDiff::Kind& kind) { kind = WorkingDiff::Kind::Binary; }

    void Fill(ToolProblems& problems)
    {
        wxArrayString lines, notKept;
        Fill(protocol::TextList(lines));
        Fill(protocol::TextList(notKept));
        problems = ToolProblems::Told(lines, notKept, true, true);
    }

private:
    // The numbers go from each type's edges inwards, the lowest and the
    // highest by turns.
    template <typename T> T Number()
    {
        ++m_count;
        if (m_count % 2 == 0 || !std::is_signed_v<T>)
            return static_cast<T>(std::numeric_limits<T>::max() - m_count);
        return static_cast<T>(std::numeric_limits<T>::min() + m_count);
    }

    int m_count = 0;
};

// One message of each kind, its fields filled, as the protocol lists the
// kinds: a kind added to the list is sampled here without a word more.
template <size_t... Kinds> std::vector<Message> EveryKind(std::index_sequence<Kinds...>)
{
    std::vector<Message> messages;
    Filler filler;
    (
        [&] {
            Message message;
            message.request = std::numeric_limits<uint64_t>::max() - Kinds;
            filler.Fill(message.body.emplace<Kinds>());
            messages.push_back(std::move(message));
        }(),
        ...);
    return messages;
}

std::vector<Message> Samples()
{
    return EveryKind(std::make_index_sequence<std::variant_size_v<MessageBody>>());
}

// The kind's own default, for telling that a sample's fields were filled.
template <size_t... Kinds> Message DefaultOf(size_t kind, std::index_sequence<Kinds...>)
{
    Message message;
    ((kind == Kinds ? (message.body.emplace<Kinds>(), true) : false), ...);
    return message;
}

} // namespace

// Every kind, each field filled, sent as one stream cut anywhere, arrives
// whole and as it was written: written again, it gives the same bytes.
TEST(ProtocolTest, EveryKindArrivesAsWrittenWhereverTheStreamIsCut)
{
    const std::vector<Message> sent = Samples();
    ASSERT_EQ(sent.size(), std::variant_size_v<MessageBody>);
    std::string stream;
    std::vector<std::string> encoded;
    for (const Message& message : sent) {
        encoded.push_back(Encode(message));
        stream += Framed(encoded.back());
        SCOPED_TRACE(message.body.index());
        Message empty = DefaultOf(message.body.index(),
                                  std::make_index_sequence<std::variant_size_v<MessageBody>>());
        empty.request = message.request;
        if (!std::holds_alternative<protocol::Cancel>(message.body)) {
            EXPECT_NE(Encode(empty), encoded.back()) << "no field of the kind was filled";
        }
    }
    for (size_t cut = 0; cut <= stream.size(); cut += 13) {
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
        ASSERT_EQ(received.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(received[i].request, sent[i].request);
            EXPECT_EQ(received[i].body.index(), sent[i].body.index());
            EXPECT_EQ(Encode(received[i]), encoded[i]) << "kind " << sent[i].body.index() + 1;
        }
    }
}

// A frame longer than any message is refused before a byte of it is kept;
// payloads that are not messages of this protocol are refused.
TEST(ProtocolTest, WhatIsNotAMessageIsRefused)
{
    FrameReader reader;
    const std::string tooLong("\x7f\xff\xff\xff", 4);
    reader.Add(tooLong.data(), tooLong.size());
    std::string payload;
    EXPECT_EQ(reader.Next(payload), FrameReader::Step::TooLong);
    EXPECT_EQ(reader.Claimed(), 0x7fffffffu);

    // An array of more objects than a message may hold, each an empty
    // array: a few megabytes that would make a reader build a tree many
    // times their size.
    const uint32_t many = static_cast<uint32_t>(MaxMessageObjects) + 5;
    std::string emptyArrays = "\xdd";
    for (int shift = 24; shift >= 0; shift -= 8)
        emptyArrays += static_cast<char>((many >> shift) & 0xff);
    emptyArrays.append(many, '\x90');

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a number, not an array", "\x05"},
        {"an unknown kind", "\x92\x63\x00"},
        {"a kind of number 0", "\x92\x00\x00"},
        {"a name as text, not bytes", std::string("\x95\x02\x01\xa2/x\xc3\xc2", 8)},
        {"a field missing", std::string("\x94\x02\x01\xc4\x01/\xc3", 7)},
        {"a field too many", std::string("\x96\x02\x01\xc4\x01/\xc3\xc2\xc2", 9)},
        {"a flag as a number", std::string("\x95\x02\x01\xc4\x01/\x01\xc2", 8)},
        {"a number too large for its field",
         std::string("\x94\x01\x00\xcf\x01\x00\x00\x00\x00\x00\x00\x00\xc4\x00", 14)},
        {"a sentence as bytes, not text", std::string("\x93\x0b\x00\xc4\x01x", 6)},
        {"an array claiming more than it has", "\xdd\xff\xff\xff\xff"},
        {"nested past the depth allowed", std::string(40, '\x91')},
        {"more objects than a message may hold", emptyArrays},
        {"bytes after the message", std::string("\x92\x0a\x07\x00", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Message message;
        EXPECT_FALSE(Decode(c.bytes, message));
    }
    Message cancel;
    EXPECT_TRUE(Decode(std::string("\x92\x0a\x07", 3), cancel)) << "a Cancel, as written by hand";
    EXPECT_TRUE(std::holds_alternative<protocol::Cancel>(cancel.body));

    // A Work whose operation is no operation.
    Message work;
    work.body = protocol::Work();
    std::string bytes = Encode(work);
    const size_t at = bytes.find('\x01', 3); // the operation CheckIn, first of the order
    ASSERT_NE(at, std::string::npos);
    bytes[at] = '\x63';
    EXPECT_FALSE(Decode(bytes, work));
}

// Mutated streams of messages of every kind never make the reader read or
// write out of bounds (this test runs under AddressSanitizer and UBSan
// too); what it accepts is a whole message.
TEST(ProtocolTest, MutatedStreamsNeverBreakTheReader)
{
    std::string stream;
    for (const Message& message : Samples())
        stream += Framed(Encode(message));
    std::mt19937 random(37);
    size_t accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = stream;
        for (int edit = 0; edit < 3; ++edit) {
            const size_t at = random() % (mutated.size() + 1);
            switch (random() % 4) {
            case 0:
                mutated.erase(at, random() % 6);
                break;
            case 1:
                mutated.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:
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
        while (reader.Next(payload) == FrameReader::Step::Message) {
            Message message;
            if (Decode(payload, message))
                ++accepted;
        }
    }
    EXPECT_GT(accepted, 0u) << "some mutations leave whole messages";
}
