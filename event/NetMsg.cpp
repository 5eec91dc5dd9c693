/*
 * Builds and reads network messages kept in one pooled buffer, with the chunk table in its first
 * 1024 bytes and the message bytes behind it. The constructor writes a header-only message,
 * AddChunk appends chunks and records each one in the table, and ReadFrame checks a received frame
 * in full before it copies the frame over the message and rebuilds the table. NetMsgChunkCast and
 * VerifyChunkSize read chunks back out, and every failure is logged at level 3 with the call
 * stack.
 */
#include "event/NetMsg.h"

#include <google/protobuf/message_lite.h>

#include "logging/LogHelpers.h"

// An entry takes 4 bytes on either layout (a 32-bit pointer or a uint32_t offset), so 256 entries
// come to exactly 1024.
static_assert(NetMsg::kMaxChunks * sizeof(NetMsg::ChunkEntry) == 1024, "the chunk table fills the first 1024 bytes");
static_assert(1024 + NetMsg::kMaxLength <= static_cast<int>(zor::TCPBuffer::kCapacity), "buffers hold a whole message");

// header_ and message_ point at the same bytes, and chunks_ points at the start of the buffer,
// ahead of both.
NetMsg::NetMsg(uint16_t moduleId, uint16_t msgId)
    : buffer_(zor::AllocateBuffer()),
      message_(reinterpret_cast<uint8_t*>(buffer_->Data()) + 1024),
      header_(reinterpret_cast<NetMsgHead*>(message_)),
      chunks_(reinterpret_cast<ChunkEntry*>(buffer_->Data())),
      chunkCount_(0) {
    header_->ModuleID = moduleId;
    header_->MsgID = msgId;
    // A length of 6 means a header with no chunks.
    header_->Length = sizeof(NetMsgHead);
}

NetMsg::~NetMsg() { zor::DeallocateBuffer(buffer_); }

bool NetMsg::AddChunk(const void* data, int size, uint16_t id) {
    if (!data || size < 0 || size > kMaxChunkDataSize) return false;
    if (chunkCount_ >= kMaxChunks) return false;
    const int length = header_->Length;
    // The bound counts the header already written: at length 6, a 64506-byte chunk gives 6 + 4 +
    // 64506 = 64516 and is refused.
    if (length + static_cast<int>(sizeof(NetMsgChunk)) + size > kMaxLength) return false;
    auto* chunk = reinterpret_cast<NetMsgChunk*>(message_ + length);
    chunk->ChunkID = id;
    // This fits in 16 bits because the check above keeps the new total at or below 64512.
    chunk->ChunkSize = static_cast<uint16_t>(size + sizeof(NetMsgChunk));
    std::memcpy(message_ + length + sizeof(NetMsgChunk), data, static_cast<size_t>(size));
    // The entry records the chunk's offset before the header length moves past the chunk.
    chunks_[chunkCount_++] = Entry(static_cast<size_t>(length));
    header_->Length = static_cast<uint16_t>(length + chunk->ChunkSize);
    return true;
}

void NetMsg::Reset() {
    // Only the length and the table are cleared, so the module and message ids stay as they were.
    header_->Length = sizeof(NetMsgHead);
    chunkCount_ = 0;
}

bool NetMsg::RefuseFrame(const char* reason) {
    Reset();
    LogFormat<3>("%s() error : frame refused, %s", "NetMsg::ReadFrame", reason);
    zor::ShowCallStack();
    return false;
}

bool NetMsg::ReadFrame(const void* bytes, size_t size) {
    if (!bytes) return RefuseFrame("no bytes");
    if (size < sizeof(NetMsgHead)) return RefuseFrame("shorter than a message header");
    if (size > static_cast<size_t>(kMaxLength)) return RefuseFrame("longer than 64512 bytes");
    NetMsgHead head;
    std::memcpy(&head, bytes, sizeof head);
    if (head.Length != size) return RefuseFrame("header length differs from the frame length");

    // Check every chunk before anything is taken over.
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t at = sizeof(NetMsgHead);
    int count = 0;
    // Each chunk must fit in what is left, so the loop ends with at equal to size, and the chunks
    // fill the frame exactly.
    while (at < size) {
        if (count == kMaxChunks) return RefuseFrame("more than 256 chunks");
        if (size - at < sizeof(NetMsgChunk)) return RefuseFrame("chunk header cut off");
        NetMsgChunk chunk;
        std::memcpy(&chunk, in + at, sizeof chunk);
        // A ChunkSize of at least 4 makes each pass advance, so a zero size cannot stall the loop.
        if (chunk.ChunkSize < sizeof(NetMsgChunk)) return RefuseFrame("chunk size below its header");
        if (chunk.ChunkSize > size - at) return RefuseFrame("chunk runs past the end of the frame");
        at += chunk.ChunkSize;
        ++count;
    }

    std::memmove(message_, bytes, size);  // the frame may be this message's own bytes
    chunkCount_ = 0;
    // No checks are repeated here, because the walk above already accepted this exact layout.
    for (at = sizeof(NetMsgHead); at < size;) {
        chunks_[chunkCount_++] = Entry(at);
        at += reinterpret_cast<const NetMsgChunk*>(message_ + at)->ChunkSize;
    }
    return true;
}

bool NetMsgChunkCast(google::protobuf::MessageLite& message, const NetMsg* nmsg, uint16_t chunkId) {
    if (!nmsg) {
        LogFormat<3>("%s() error nmsg is null", "NetMsgChunkCast");
        zor::ShowCallStack();
        return false;
    }
    const NetMsgChunk* chunk = nmsg->FindChunk(chunkId);
    if (!chunk) {
        LogFormat<3>("%s() error with ModuleID(%d) MsgID(%d) : Chunk(%d) not found", "NetMsgChunkCast",
                     nmsg->GetModuleID(), nmsg->GetMsgID(), chunkId);
        zor::ShowCallStack();
        return false;
    }
    // The same answer as ParseFromArray, without the runtime's own report of missing required
    // fields on standard error: the failure is ours to log.
    if (!message.ParsePartialFromArray(chunk->GetData(), chunk->GetDataSize()) || !message.IsInitialized()) {
        LogFormat<3>("%s() error with ModuleID(%d) MsgID(%d) Chunk(%d) : ParseFromString() return false",
                     "NetMsgChunkCast", nmsg->GetModuleID(), nmsg->GetMsgID(), chunkId);
        zor::ShowCallStack();
        return false;
    }
    return true;
}

namespace netmsg_detail {

bool VerifyChunkSize(const NetMsgChunk* chunk, int size, const char* typeName) {
    if (!chunk) {
        LogFormat<3>("VerifyChunk() error : class=%s Chunk==NULL", typeName);
        zor::ShowCallStack();
        return false;
    }
    // The data size must equal the type's size exactly: a 4-byte T needs a ChunkSize of 8.
    if (static_cast<int>(chunk->ChunkSize) - static_cast<int>(sizeof(NetMsgChunk)) != size) {
        LogFormat<3>("VerifyChunk() error : class=%s ChunkID==%d ChunkSize=%d", typeName,
                     static_cast<uint16_t>(chunk->ChunkID), static_cast<uint16_t>(chunk->ChunkSize));
        zor::ShowCallStack();
        return false;
    }
    return true;
}

}  // namespace netmsg_detail
