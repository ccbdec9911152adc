/*
 * Turns each storage request into a byte message: a 32-bit opcode, then the fields in a fixed
 * order, with numbers in little-endian form and strings and byte blocks behind a 64-bit length.
 * The request methods chain the Put helpers with &&, so the first refused reservation stops the
 * writing, and Finish then either commits the message or discards it and reports the loss. Nothing
 * in the message names its fields, so changing their order or width changes the wire format.
 */
#include "Utils/CaptureFileManager/src/StorageCoder.h"

#include "Utils/CaptureFileManager/src/LittleEndian.h"

namespace CaptureFilesStorage
{

bool StorageCoder::Put32(uint32_t value)
{
    char* out = m_output->Reserve(4);
    if (!out)
        return false;
    WriteLittleEndian(reinterpret_cast<uint8_t*>(out), value);
    return true;
}

bool StorageCoder::Put64(uint64_t value)
{
    char* out = m_output->Reserve(8);
    if (!out)
        return false;
    WriteLittleEndian(reinterpret_cast<uint8_t*>(out), value);
    return true;
}

bool StorageCoder::PutString(const std::string& text)
{
    if (!Put64(text.size()))
        return false;
    // Reserved as one piece, unlike PutBytes. No terminator is written; the length in front is
    // what ends the text.
    char* out = m_output->Reserve(text.size());
    if (!out)
        return false;
    text.copy(out, text.size());
    return true;
}

// One reservation per byte, so the gate may hand out its memory in pieces of any size.
bool StorageCoder::PutBytes(const std::vector<char>& bytes)
{
    if (!Put64(bytes.size()))
        return false;
    for (char byte : bytes)
    {
        char* out = m_output->Reserve(1);
        if (!out)
            return false;
        *out = byte;
    }
    return true;
}

// The path stays behind: the far side lists its own folder.
bool StorageCoder::PutFile(const StorageFile& file)
{
    // The casts keep the bit pattern of the times. A four-character name gives 8+4+8+8+8+4 = 40
    // bytes.
    return PutString(file.name) && Put64(static_cast<uint64_t>(file.creationTime)) &&
           Put64(static_cast<uint64_t>(file.lastWriteTime)) && Put64(file.size) && Put32(file.kind);
}

// A dropped message is reset so that its bytes are not glued to the next request.
void StorageCoder::Finish(bool written, std::optional<uint64_t> id)
{
    if (written)
    {
        if (m_output->Commit())
            return;
        // A gate that does not accept a message has dropped it already.
    }
    else
    {
        m_output->Reset();
    }
    // Set before the hook runs, because an override reads it there. A request without an id
    // overwrites an older one with nullopt, while a successful request leaves the old value in
    // place.
    m_failedRequest = id;
    OnEncodeError();
}

void StorageCoder::ListFiles()
{
    Finish(PutOpcode(kOpListFiles), std::nullopt);
}

void StorageCoder::DeleteCapture(uint32_t kind, const std::string& name, const std::string& path)
{
    Finish(PutOpcode(kOpDeleteCapture) && Put32(kind) && PutString(name) && PutString(path), std::nullopt);
}

void StorageCoder::RenameCapture(uint32_t kind, const std::string& name, const std::string& newName)
{
    Finish(PutOpcode(kOpRenameCapture) && Put32(kind) && PutString(name) && PutString(newName), std::nullopt);
}

void StorageCoder::LoadStats(uint64_t id, const std::string& name, const std::string& path)
{
    Finish(PutOpcode(kOpLoadStats) && Put64(id) && PutString(name) && PutString(path), id);
}

void StorageCoder::ImportCapture(uint64_t id, const std::string& path)
{
    Finish(PutOpcode(kOpImportCapture) && Put64(id) && PutString(path), id);
}

void StorageCoder::CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination)
{
    Finish(PutOpcode(kOpCopyCapture) && Put64(id) && PutFile(file) && PutString(destination), id);
}

void StorageCoder::FetchCapture(uint64_t id, const StorageFile& file)
{
    Finish(PutOpcode(kOpFetchCapture) && Put64(id) && PutFile(file), id);
}

void StorageCoder::CancelRequest(uint64_t id)
{
    // The id is that of the request to cancel, so a failed send reports that same id.
    Finish(PutOpcode(kOpCancelRequest) && Put64(id), id);
}

void StorageCoder::WriteChunk(uint64_t id, const std::string& name, bool append,
                              const std::vector<char>& bytes)
{
    // The flag travels as a full 32-bit number. A three-byte chunk for the name "ab" takes
    // 4+8+(8+2)+4+(8+3) = 37 bytes.
    Finish(PutOpcode(kOpWriteChunk) && Put64(id) && PutString(name) && Put32(append ? 1 : 0) &&
               PutBytes(bytes),
           id);
}

} // namespace CaptureFilesStorage
