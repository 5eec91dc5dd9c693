/*
 * Tests the framed message type: chunks are appended with AddChunk, and the result can be read
 * back from bytes with ReadFrame and inspected by id or position. A message is a 6-byte header
 * (module id, message id, total length) followed by chunks, each a 4-byte header (id, size
 * including that header) and its data. The tests check this layout, the length and chunk-count
 * limits, and the refusal of malformed frames. They also check the typed readers VerifyChunk and
 * NetMsgChunkCast together with their log output, the protobuf wire format of
 * DAMsg::DailyActivity, and MsgDispatcher's registration, dispatch, copying and equality rules.
 */
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <string>
#include <vector>

#include "DailyActivity/DAMsg.pb.h"
#include "event/Dispatcher.h"
#include "event/NetMsg.h"
#include "zor/Log.h"

namespace {

// Casts each int to a char so frames and protobuf bytes can be written as numbers; {69, 0}, for
// example, is module id 69 as a 16-bit little-endian value.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// The chunk table fills the buffer's first 1024 bytes, the message bytes follow it: in a 32-bit
// process each entry is the chunk's address (as the host's own code lays it out), elsewhere its
// 32-bit offset from the message.
TEST(NetMsg, ChunkTableFillsTheBuffersFirst1024Bytes) {
    NetMsg msg(69, 4);
    const int two = 2, zero = 0;
    ASSERT_TRUE(msg.AddChunk(&two, 4, 4));
    ASSERT_TRUE(msg.AddChunk(&zero, 4, 5));
    EXPECT_EQ(sizeof(NetMsg::ChunkEntry) * NetMsg::kMaxChunks, 1024u);
    // The table ends exactly where the message bytes begin, so stepping back 1024 bytes from
    // GetBytes() reaches entry 0.
    const uint8_t* table = msg.GetBytes() - 1024;
    for (int i = 0; i < 2; ++i) {
        NetMsg::ChunkEntry entry;
        std::memcpy(&entry, table + i * sizeof entry, sizeof entry);
#if UINTPTR_MAX == 0xFFFFFFFFu
        // The expected offset 6 + 8 * i is the 6-byte message header plus, per earlier chunk, a
        // 4-byte chunk header and 4 data bytes: chunk 0 sits at offset 6, chunk 1 at offset 14.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(entry), msg.GetBytes() + 6 + 8 * i);
#else
        EXPECT_EQ(entry, 6u + 8 * i);
#endif
        EXPECT_EQ(msg.GetChunk(i), reinterpret_cast<const NetMsgChunk*>(msg.GetBytes() + 6 + 8 * i));
    }
}

TEST(NetMsg, LengthCountsHeadersAndData) {
    NetMsg msg(69, 3);
    // A message with no chunks is just its 6-byte header.
    EXPECT_EQ(msg.GetLength(), 6);
    char data[10] = {};
    ASSERT_TRUE(msg.AddChunk(data, 10, 3));
    // 6 + 4 + 10 = 20. ChunkSize counts the chunk's own 4-byte header (14), and GetDataSize takes
    // it off again (10).
    EXPECT_EQ(msg.GetLength(), 20);
    EXPECT_EQ(msg.FindChunk(3)->ChunkSize, 14);
    EXPECT_EQ(msg.FindChunk(3)->GetDataSize(), 10);
    EXPECT_EQ(msg.FindChunk(4), nullptr);
    // Chunks by position: 0 .. count - 1, null on either side.
    EXPECT_EQ(msg.GetChunk(0), msg.FindChunk(3));
    // GetChunkCount is one past the last valid position.
    EXPECT_EQ(msg.GetChunk(msg.GetChunkCount()), nullptr);
    EXPECT_EQ(msg.GetChunk(-1), nullptr);
    EXPECT_EQ(msg.GetModuleID(), 69);
    EXPECT_EQ(msg.GetMsgID(), 3);
}

TEST(NetMsg, AtMost256Chunks) {
    NetMsg msg(1, 1);
    int v = 0;
    // Each zero-size chunk adds only its 4-byte header, so 256 of them make 6 + 1024 bytes. The
    // 257th is refused whatever its id.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(msg.AddChunk(&v, 0, static_cast<uint16_t>(i)));
    EXPECT_FALSE(msg.AddChunk(&v, 0, 999));
    EXPECT_EQ(msg.GetChunkCount(), 256);
    EXPECT_EQ(msg.GetLength(), 6 + 256 * 4);
}

TEST(NetMsg, SizeLimits) {
    std::vector<char> big(64503, 'x');
    NetMsg fits(1, 1);
    // 64502 + 4 + 6 = 64512, the largest length accepted. After that, even a zero-size chunk would
    // bring the total to 64516, so it is refused.
    ASSERT_TRUE(fits.AddChunk(big.data(), 64502, 1));
    EXPECT_EQ(fits.GetLength(), 64512);
    EXPECT_FALSE(fits.AddChunk(big.data(), 0, 2));
    NetMsg tooBig(1, 1);
    // 64503 data bytes make a total of 64513, one byte over the limit.
    EXPECT_FALSE(tooBig.AddChunk(big.data(), 64503, 1));
    EXPECT_FALSE(tooBig.AddChunk(big.data(), 64507, 1));
    EXPECT_FALSE(tooBig.AddChunk(big.data(), -1, 1));
    EXPECT_FALSE(tooBig.AddChunk(big.data(), INT_MAX, 1));  // refused before the length is summed
    // Null data is refused even when the size is zero.
    EXPECT_FALSE(tooBig.AddChunk(nullptr, 0, 1));
    // None of the refused adds changed the message: its length and chunk count are as they were at
    // construction.
    EXPECT_EQ(tooBig.GetLength(), 6);
    EXPECT_EQ(tooBig.GetChunkCount(), 0);
}

TEST(NetMsg, FirstOfTwoEqualIdsIsFound) {
    NetMsg msg(1, 1);
    int a = 1, b = 2;
    // Both chunks with id 7 are stored; FindChunk returns the earlier one.
    msg.AddChunk(&a, 4, 7);
    msg.AddChunk(&b, 4, 7);
    int read = 0;
    std::memcpy(&read, msg.FindChunk(7)->GetData(), 4);
    EXPECT_EQ(read, 1);
}

TEST(NetMsg, BytesAreLittleEndianHeaderThenChunks) {
    NetMsg msg(69, 4);
    int index = 2, item = 0;
    msg.AddChunk(&index, 4, 4);
    msg.AddChunk(&item, 4, 5);
    // The header is module 69, message 4, total 22, each as 16-bit little-endian. Each chunk
    // follows as its id, its size 8 (4 header + 4 data) and its data.
    EXPECT_EQ(msg.ToBytes(), Bytes({69, 0, 4, 0, 22, 0, 4, 0, 8, 0, 2, 0, 0, 0, 5, 0, 8, 0, 0, 0, 0, 0}));
}

// A message read again from its own bytes: whole, or a frame carried in one of its chunks
// (the copy overlaps itself).
TEST(NetMsg, ReadsAFrameFromItsOwnBytes) {
    NetMsg msg(69, 4);
    int index = 2, item = 1;
    msg.AddChunk(&index, 4, 4);
    msg.AddChunk(&item, 4, 5);
    const std::string before = msg.ToBytes();
    // Reading a frame from the message's own buffer must leave the bytes unchanged.
    ASSERT_TRUE(msg.ReadFrame(msg.GetBytes(), msg.GetLength()));
    EXPECT_EQ(msg.ToBytes(), before);

    NetMsg inner(69, 7);
    const std::string text = "twenty bytes of data";
    // The inner frame is 6 + 4 + 20 = 30 bytes. Carried as outer chunk 0, its data starts at
    // offset 10 of outer's buffer, so ReadFrame moves those 30 bytes down to offset 0 over the
    // same memory.
    inner.AddChunk(text.data(), static_cast<int>(text.size()), 9);
    const std::string frame = inner.ToBytes();
    NetMsg outer(1, 1);
    outer.AddChunk(frame.data(), static_cast<int>(frame.size()), 0);
    const NetMsgChunk* carried = outer.FindChunk(0);
    ASSERT_TRUE(outer.ReadFrame(carried->GetData(), static_cast<size_t>(carried->GetDataSize())));
    // After the read, outer has become inner, ids included.
    EXPECT_EQ(outer.ToBytes(), frame);
    EXPECT_EQ(outer.GetMsgID(), 7);
}

TEST(NetMsg, BuffersComeBackToThePool) {
    { NetMsg warm(1, 1); }
    // The warm-up message has returned at least one buffer to the pool. A live message holds one
    // buffer out, and its destruction gives it back.
    size_t pooled = zor::PooledBufferCount();
    ASSERT_GE(pooled, 1u);
    {
        NetMsg msg(1, 1);
        EXPECT_EQ(zor::PooledBufferCount(), pooled - 1);
    }
    EXPECT_EQ(zor::PooledBufferCount(), pooled);
}

TEST(VerifyChunk, ChecksTheExactSizeAndCopiesOut) {
    NetMsg msg(69, 6);
    long long wide = -5000000000LL;
    int narrow = 42;
    msg.AddChunk(&narrow, 4, 3);  // data at an odd offset of the buffer? at least unaligned for 8 bytes
    // This chunk's header is at offset 14 and its data at offset 18, so the 8-byte value is read
    // from an offset that is not a multiple of 8.
    msg.AddChunk(&wide, 8, 6);
    int i = 0;
    __int64 w = 0;
    // Succeeds only when the chunk's data size equals the target's size; the data is then copied
    // into the target.
    EXPECT_TRUE(VerifyChunk(i, msg.FindChunk(3)));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(VerifyChunk(w, msg.FindChunk(6)));
    EXPECT_EQ(w, -5000000000LL);
    const int* inPlace = nullptr;
    // The pointer form copies nothing: it points straight at the chunk's data inside the message.
    EXPECT_TRUE(VerifyChunk<int>(inPlace, msg.FindChunk(3)));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(inPlace), msg.FindChunk(3)->GetData());

    zor::LogCapture capture;
    // A 4-byte int against 8 data bytes fails. The log reports ChunkSize 12 because the size
    // includes the header. Each failure logs a level-3 error followed by a call-stack record,
    // which gives four records for two failures, and the failed read leaves i at 42.
    EXPECT_FALSE(VerifyChunk(i, msg.FindChunk(6)));
    EXPECT_FALSE(VerifyChunk(w, static_cast<const NetMsgChunk*>(nullptr)));
    ASSERT_EQ(capture.Records().size(), 4u);
    EXPECT_EQ(capture.Records()[0].text, "VerifyChunk() error : class=int ChunkID==6 ChunkSize=12");
    EXPECT_EQ(capture.Records()[0].level, 3);
    EXPECT_EQ(capture.Records()[1].kind, zor::LogKind::CallStack);
    // The type's name as the platform's type information prints it ("__int64", "long long").
    EXPECT_EQ(capture.Records()[2].text, "VerifyChunk() error : class=" + platform::TypeName(typeid(__int64)) + " Chunk==NULL");
    EXPECT_EQ(i, 42);
}

TEST(NetMsgChunkCast, ParsesTheServerMessage) {
    NetMsg msg(69, 0);
    std::string wire = Bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x03});
    msg.AddChunk(wire.data(), static_cast<int>(wire.size()), 0);
    DAMsg::DailyActivity da;
    // In protobuf encoding, tags 0x08, 0x10 and 0x18 are varint fields 1 to 3, here carrying 1, 2
    // and 3. Field 4 is absent, so isover reads false.
    ASSERT_TRUE(NetMsgChunkCast(da, &msg, 0));
    EXPECT_EQ(da.roleid(), 1);
    EXPECT_EQ(da.temptype(), 2);
    EXPECT_EQ(da.completenum(), 3);
    EXPECT_FALSE(da.isover());
}

TEST(NetMsgChunkCast, FailuresAreLogged) {
    zor::LogCapture capture;
    DAMsg::DailyActivity da;
    EXPECT_FALSE(NetMsgChunkCast(da, nullptr, 0));
    NetMsg msg(69, 0);
    EXPECT_FALSE(NetMsgChunkCast(da, &msg, 0));
    std::string partial = Bytes({0x08, 0x01, 0x10, 0x02});  // CompleteNum missing
    msg.AddChunk(partial.data(), 4, 0);
    testing::internal::CaptureStderr();
    // Parsing fails because CompleteNum is required but missing. The protobuf library writes
    // nothing about this to stderr.
    EXPECT_FALSE(NetMsgChunkCast(da, &msg, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // only our own log line tells of it
    std::vector<std::string> texts;
    for (const auto& r : capture.Records()) {
        if (r.kind == zor::LogKind::Level) texts.push_back(r.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "NetMsgChunkCast() error nmsg is null",
                         "NetMsgChunkCast() error with ModuleID(69) MsgID(0) : Chunk(0) not found",
                         "NetMsgChunkCast() error with ModuleID(69) MsgID(0) Chunk(0) : ParseFromString() return false"}));
    // Each of the three failures added one Level record and one record of another kind, six in
    // all.
    EXPECT_EQ(capture.Records().size(), 6u);
}

TEST(DAMsgWire, FieldsKeysAndUnknownFields) {
    DAMsg::DailyActivity da;
    // Tag 0x20 is field 4 (isover), set to 1.
    ASSERT_TRUE(da.ParseFromString(Bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x03, 0x20, 0x01})));
    EXPECT_TRUE(da.isover());
    EXPECT_FALSE(da.has_isclear());
    EXPECT_EQ(da.SerializeAsString(), Bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x03, 0x20, 0x01}));

    DAMsg::DailyActivity negative;
    negative.set_roleid(7);
    negative.set_temptype(-1);
    negative.set_completenum(0);
    negative.set_isclear(true);
    std::string wire = negative.SerializeAsString();
    // The size is roleid 2 bytes, temptype 11, completenum 2 (written even though it is 0, because
    // it was set) and isclear 2. That puts isclear's tag, 0x28 for field 5, at byte 15.
    EXPECT_EQ(wire.size(), 2u + 11u + 2u + 2u);  // a negative int32 takes ten varint bytes
    EXPECT_EQ(static_cast<unsigned char>(wire[15]), 0x28);

    DAMsg::DailyActivity withUnknown;
    std::string extra = Bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x03, 0x30, 0x09});  // field 6
    ASSERT_TRUE(withUnknown.ParseFromString(extra));
    // The unknown field 6 is kept on parsing and written back out on serializing.
    EXPECT_EQ(withUnknown.SerializeAsString(), extra);

    DAMsg::DailyActivity missing;
    // Parsing fails both when a required field is missing and when a varint is cut off right after
    // its tag.
    EXPECT_FALSE(missing.ParseFromString(Bytes({0x08, 0x01, 0x10, 0x02})));
    EXPECT_FALSE(missing.ParseFromString(Bytes({0x08})));
}

TEST(ReadFrame, AcceptsWhatAddChunkBuilt) {
    NetMsg sent(69, 4);
    int a = 2, b = 0;
    sent.AddChunk(&a, 4, 4);
    sent.AddChunk(&b, 4, 5);
    std::string bytes = sent.ToBytes();
    NetMsg received(0, 0);
    // A frame built by AddChunk reads back whole: ids, chunk count, chunk contents and bytes all
    // match.
    ASSERT_TRUE(received.ReadFrame(bytes.data(), bytes.size()));
    EXPECT_EQ(received.GetModuleID(), 69);
    EXPECT_EQ(received.GetMsgID(), 4);
    EXPECT_EQ(received.GetChunkCount(), 2);
    int read = -1;
    EXPECT_TRUE(VerifyChunk(read, received.FindChunk(4)));
    EXPECT_EQ(read, 2);
    EXPECT_EQ(received.ToBytes(), bytes);
}

TEST(ReadFrame, RefusesFramesWhoseLengthsLie) {
    NetMsg sent(69, 0);
    int a = 9;
    sent.AddChunk(&a, 4, 0);
    const std::string good = sent.ToBytes();  // 6 + 8 bytes

    std::vector<std::string> bad;
    bad.push_back(good.substr(0, 5));                    // no whole header
    bad.push_back(good.substr(0, 13));                   // header says 14
    std::string longer = good + "x";                     // header says 14, frame 15
    bad.push_back(longer);
    std::string cut = good;                              // chunk claims more than is there
    // Offset 8 is the low byte of the only chunk's size. A size of 9 runs one byte past the frame,
    // while 3 and 0 fall below the 4-byte chunk header.
    cut[8] = 9;
    bad.push_back(cut);
    std::string tiny = good;                             // chunk size below its header
    tiny[8] = 3;
    bad.push_back(tiny);
    std::string zero = good;
    zero[8] = 0;
    bad.push_back(zero);
    std::string stray = Bytes({69, 0, 0, 0, 8, 0, 1, 0});  // 2 bytes: not a chunk header
    bad.push_back(stray);
    // The header claims 7 bytes, but the frame holds only its 6-byte header.
    std::string headerOnly = Bytes({69, 0, 0, 0, 7, 0});
    bad.push_back(headerOnly);

    for (const std::string& frame : bad) {
        NetMsg received(1, 2);
        zor::LogCapture capture;
        // Every refused frame leaves received exactly as it was constructed (length 6, no chunks,
        // module id 1) and logs a level-3 error starting with the shared prefix.
        EXPECT_FALSE(received.ReadFrame(frame.data(), frame.size())) << frame.size();
        EXPECT_EQ(received.GetLength(), 6);
        EXPECT_EQ(received.GetChunkCount(), 0);
        EXPECT_EQ(received.GetModuleID(), 1);
        ASSERT_FALSE(capture.Records().empty());
        EXPECT_EQ(capture.Records()[0].level, 3);
        EXPECT_EQ(capture.Records()[0].text.rfind("NetMsg::ReadFrame() error : frame refused, ", 0), 0u);
    }
    NetMsg received(1, 2);
    zor::LogCapture capture;
    EXPECT_FALSE(received.ReadFrame(nullptr, 6));
    // The length limit on its own: one chunk that fills the frame, valid in every other way.
    for (const size_t size : {size_t{64512}, size_t{64513}}) {
        std::string frame(size, 'x');
        // Module 69, message 0, and a single chunk with id 0 that claims every byte after the
        // header. Only the total length differs between the two cases: 64512 is accepted and 64513
        // is refused.
        const uint16_t head[3] = {69, 0, static_cast<uint16_t>(size)};
        const uint16_t chunk[2] = {0, static_cast<uint16_t>(size - 6)};
        std::memcpy(&frame[0], head, sizeof head);
        std::memcpy(&frame[6], chunk, sizeof chunk);
        capture.Clear();
        EXPECT_EQ(received.ReadFrame(frame.data(), frame.size()), size == 64512) << size;
        if (size > 64512) {
            ASSERT_FALSE(capture.Records().empty());
            EXPECT_EQ(capture.Records()[0].text, "NetMsg::ReadFrame() error : frame refused, longer than 64512 bytes");
        }
    }
}

TEST(ReadFrame, RefusesA257thChunk) {
    // The header is module 1, message 1, with its length patched in afterwards. Each appended
    // chunk is id 0 with size 4 and no data.
    std::string frame = Bytes({1, 0, 1, 0, 0, 0});
    for (int i = 0; i < 257; ++i) frame += Bytes({0, 0, 4, 0});
    uint16_t length = static_cast<uint16_t>(frame.size());
    std::memcpy(&frame[4], &length, 2);
    NetMsg received(0, 0);
    zor::LogCapture capture;
    // 257 chunks make 6 + 1028 = 1034 bytes, which is refused. Dropping one chunk leaves 1030
    // bytes and 256 chunks, which is accepted.
    EXPECT_FALSE(received.ReadFrame(frame.data(), frame.size()));
    frame.resize(frame.size() - 4);
    length = static_cast<uint16_t>(frame.size());
    std::memcpy(&frame[4], &length, 2);
    EXPECT_TRUE(received.ReadFrame(frame.data(), frame.size()));
    EXPECT_EQ(received.GetChunkCount(), 256);
}

// An empty ISender, so that dispatch calls have a non-null sender to pass.
struct Sender : ISender {};

// Each handler appends its letter and the message id to journal. Once removes its own registration
// while it is being called.
struct Handlers {
    std::vector<std::string> journal;
    MsgDispatcher* dispatcher = nullptr;
    void A(ISender*, const NetMsg* m) { journal.push_back("A" + std::to_string(m->GetMsgID())); }
    void B(ISender*, const NetMsg* m) { journal.push_back("B" + std::to_string(m->GetMsgID())); }
    void Once(ISender*, const NetMsg* m) {
        journal.push_back("once");
        dispatcher->Unregister(m->GetMsgID());
    }
};

TEST(Dispatcher, FirstRegistrationWinsAndUnknownIdsAreDropped) {
    Handlers h;
    MsgDispatcher d;
    using zor::bind_n::bind;
    EXPECT_TRUE(d.Register(3, MsgHandler(bind(&Handlers::A, &h))));
    // A second registration under the same id is refused, and A stays registered.
    EXPECT_FALSE(d.Register(3, MsgHandler(bind(&Handlers::B, &h))));
    Sender s;
    NetMsg three(69, 3), four(69, 4);
    d(&s, &three);
    d(&s, &four);
    // Calls with a null sender or a null message never reach the handler, and id 4 has no handler,
    // so the journal holds only A3.
    d(nullptr, &three);
    d(&s, nullptr);
    EXPECT_EQ(h.journal, std::vector<std::string>{"A3"});
    EXPECT_TRUE(d.Find(4).IsEmpty());
    EXPECT_TRUE(d.Unregister(3));
    EXPECT_FALSE(d.Unregister(3));
}

TEST(Dispatcher, HandlerMayUnregisterItselfWhileRunning) {
    Handlers h;
    MsgDispatcher d;
    h.dispatcher = &d;
    d.Register(1, MsgHandler(zor::bind_n::bind(&Handlers::Once, &h)));
    Sender s;
    NetMsg one(69, 1);
    d(&s, &one);
    // The handler unregistered itself during the first call, so the second call finds nothing to
    // run.
    d(&s, &one);
    EXPECT_EQ(h.journal, std::vector<std::string>{"once"});
}

TEST(Dispatcher, CopyIsIndependentAndComparesByEntries) {
    Handlers h;
    MsgDispatcher d;
    using zor::bind_n::bind;
    d.Register(0, MsgHandler(bind(&Handlers::A, &h)));
    d.Register(1, MsgHandler(bind(&Handlers::B, &h)));
    // Wrapping d in a Function copies it. Later changes to d do not reach held, which still calls
    // B for id 1.
    zor::Function<void(ISender*, const NetMsg*)> held(d);
    zor::Function<void(ISender*, const NetMsg*)> same(d);
    EXPECT_TRUE(held == same);
    // Equal entries whatever the order the tables iterate in: registered the other way round,
    // and a copy of a copy (a hash table's copy may iterate in another order).
    MsgDispatcher reversed;
    reversed.Register(1, MsgHandler(bind(&Handlers::B, &h)));
    reversed.Register(0, MsgHandler(bind(&Handlers::A, &h)));
    // Equality compares entries, not registration or iteration order.
    EXPECT_TRUE(d == reversed);
    EXPECT_TRUE(MsgDispatcher(MsgDispatcher(d)) == d);
    MsgDispatcher other;
    other.Register(0, MsgHandler(bind(&Handlers::A, &h)));
    other.Register(1, MsgHandler(bind(&Handlers::A, &h)));
    // The same keys with a different handler under id 1 are unequal.
    EXPECT_FALSE(d == other);
    MsgDispatcher otherKeys;  // as many entries, under another key
    otherKeys.Register(0, MsgHandler(bind(&Handlers::A, &h)));
    otherKeys.Register(2, MsgHandler(bind(&Handlers::B, &h)));
    EXPECT_FALSE(d == otherKeys);
    EXPECT_FALSE(otherKeys == d);
    MsgDispatcher fewer(d);  // the same entries but one, both ways round
    fewer.Unregister(1);
    EXPECT_FALSE(fewer == d);
    EXPECT_FALSE(d == fewer);
    d.Unregister(1);
    zor::Function<void(ISender*, const NetMsg*)> changed(d);
    EXPECT_FALSE(held == changed);
    EXPECT_FALSE(changed == held);
    Sender s;
    NetMsg one(69, 1);
    held(&s, &one);  // the copy still has id 1
    EXPECT_EQ(h.journal, std::vector<std::string>{"B1"});
    d.UnregisterAll();
    // UnregisterAll leaves the dispatcher empty.
    EXPECT_EQ(d.Size(), 0u);

    // A handler without equality of its own: a copy of the dispatcher, and of a function that
    // holds it, are equal to their sources, so the host can withdraw a registration with either.
    int calls = 0;
    MsgDispatcher lambdas;
    lambdas.Register(3, MsgHandler([&calls](ISender*, const NetMsg*) { ++calls; }));
    const MsgDispatcher copy(lambdas);
    // A copy holding the same lambda compares equal to its source, even though the lambda has no
    // equality of its own.
    EXPECT_TRUE(copy == lambdas);
    zor::Function<void(ISender*, const NetMsg*)> registered(lambdas);
    EXPECT_TRUE(zor::Function<void(ISender*, const NetMsg*)>(registered) == registered);
    MsgDispatcher apart;
    apart.Register(3, MsgHandler([&calls](ISender*, const NetMsg*) { ++calls; }));
    // A separately registered lambda with the same code is not equal to it.
    EXPECT_FALSE(apart == lambdas);
}

}  // namespace
