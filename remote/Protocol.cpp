// The messages in MessagePack: a kind, a request, then the fields of the
// kind's type, written and read through the adaptors of ProtocolFields.h,
// read under limits.

#include "Protocol.h"

#include "Framing.h"
#include "ProtocolFields.h"

namespace {

// Deeper than any message nests: a row's facts in a row in a Rows.
const size_t MaxDepth = 16;

// Counts the objects of one message as its bytes are parsed, and stops
// the parse once there are more than a message may hold, or they nest
// deeper than a message does.
class ObjectCount : public msgpack::null_visitor
{
public:
    bool visit_nil() { return Count(); }
    bool visit_boolean(bool) { return Count(); }
    bool visit_positive_integer(uint64_t) { return Count(); }
    bool visit_negative_integer(int64_t) { return Count(); }
    bool visit_float32(float) { return Count(); }
    bool visit_float64(double) { return Count(); }
    bool visit_str(const char*, uint32_t) { return Count(); }
    bool visit_bin(const char*, uint32_t) { return Count(); }
    bool visit_ext(const char*, uint32_t) { return Count(); }
    bool start_array(uint32_t items) { return Open(items); }
    bool end_array() { return Close(); }
    bool start_map(uint32_t pairs) { return Open(pairs); }
    bool end_map() { return Close(); }
    void parse_error(size_t, size_t) { m_whole = false; }
    void insufficient_bytes(size_t, size_t) { m_whole = false; }

    bool Whole() const { return m_whole; }

private:
    bool Count() { return ++m_objects <= MaxMessageObjects; }
    // An array or map that claims more items than the objects left is
    // refused before its items are read.
    bool Open(uint32_t items)
    {
        ++m_depth;
        return Count() && m_depth <= MaxDepth && items <= MaxMessageObjects - m_objects;
    }
    bool Close()
    {
        --m_depth;
        return true;
    }

    size_t m_objects = 0;
    size_t m_depth = 0;
    bool m_whole = true;
};

// Whether the bytes are one MessagePack object, with nothing after it,
// within the bounds of a message.
bool WithinBounds(const std::string& bytes)
{
    ObjectCount count;
    std::size_t used = 0;
    bool parsed = false;
    try {
        parsed = msgpack::parse(bytes.data(), bytes.size(), used, count);
    } catch (const std::exception&) {
        return false;
    }
    return parsed && count.Whole() && used == bytes.size();
}

// What msgpack's reader may build for one message, past the bounds the
// count checked: no single text or array larger than a frame.
const msgpack::unpack_limit Limits(MaxMessageObjects, MaxMessageObjects, MaxFrameBytes,
                                   MaxFrameBytes, MaxFrameBytes, MaxDepth);

// The kind's fields, read from the elements of the message after its kind
// and request, into the variant's alternative of that kind.
template <size_t Kind> void ReadBody(const msgpack::object& fields, MessageBody& body)
{
    fields.convert(body.emplace<Kind>());
}

template <size_t... Kinds>
bool ReadKind(size_t kind, const msgpack::object& fields, MessageBody& body,
              std::index_sequence<Kinds...>)
{
    bool known = false;
    ((kind == Kinds ? (ReadBody<Kinds>(fields, body), known = true) : false), ...);
    return known;
}

} // namespace

std::string Encode(const Message& message)
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    std::visit(
        [&](const auto& body) {
            protocol::VisitFields(body, [&](const auto&... fields) {
                packer.pack_array(static_cast<uint32_t>(2 + sizeof...(fields)));
                packer.pack(static_cast<uint32_t>(message.body.index() + 1));
                packer.pack(message.request);
                (packer.pack(fields), ...);
            });
        },
        message.body);
    return std::string(buffer.data(), buffer.size());
}

bool Decode(const std::string& bytes, Message& message)
{
    message = Message();
    if (!WithinBounds(bytes))
        return false;
    try {
        std::size_t used = 0;
        const msgpack::object_handle handle =
            msgpack::unpack(bytes.data(), bytes.size(), used, nullptr, nullptr, Limits);
        const msgpack::object& whole = handle.get();
        if (whole.type != msgpack::type::ARRAY || whole.via.array.size < 2)
            return false;
        const uint32_t kind = whole.via.array.ptr[0].as<uint32_t>();
        message.request = whole.via.array.ptr[1].as<uint64_t>();
        // The fields alone, as an array of their own.
        msgpack::object fields;
        fields.type = msgpack::type::ARRAY;
        fields.via.array.size = whole.via.array.size - 2;
        fields.via.array.ptr = whole.via.array.ptr + 2;
        return kind >= 1 && ReadKind(kind - 1, fields, message.body,
                                     std::make_index_sequence<std::variant_size_v<MessageBody>>());
    } catch (const std::exception&) {
        message = Message();
        return false;
    }
}
