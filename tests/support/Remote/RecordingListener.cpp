/*
 * Turns each storage event into one line of text, so a test can compare the whole sequence with a
 * list of expected strings. Larger payloads are kept beside the list in the last... members, where
 * each new event of the same kind replaces the one before.
 */
#include "RecordingListener.h"

#include <fmt/format.h>

namespace ZovTest
{

void RecordingListener::OnFileList(const std::vector<CaptureFilesStorage::StorageFile>& files)
{
    lastFiles = files;
    events.push_back(fmt::format("OnFileList({})", files.size()));
}

void RecordingListener::OnError(uint32_t code)
{
    events.push_back(fmt::format("OnError({})", code));
}

void RecordingListener::OnRequestError(uint64_t id, uint32_t code)
{
    events.push_back(fmt::format("OnRequestError({},{})", id, code));
}

void RecordingListener::OnRequestProgress(uint64_t id, float fraction)
{
    // The fraction stays out of the text, so expected lines don't depend on how a float is
    // printed.
    lastFraction = fraction;
    events.push_back(fmt::format("OnRequestProgress({})", id));
}

void RecordingListener::OnRequestCancelled(uint64_t id)
{
    events.push_back(fmt::format("OnRequestCancelled({})", id));
}

void RecordingListener::OnRequestCompleted(uint64_t id)
{
    events.push_back(fmt::format("OnRequestCompleted({})", id));
}

void RecordingListener::OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats& stats)
{
    lastStats = stats;
    events.push_back(fmt::format("OnStatsLoaded({})", id));
}

void RecordingListener::OnDataChunk(uint64_t id, const std::string& name, bool append,
                                    const std::vector<char>& bytes)
{
    // The text holds only the size: three bytes appended to "a" for request 5 give
    // "OnDataChunk(5,a,append,3)", and the content is found here.
    lastChunk = bytes;
    events.push_back(
        fmt::format("OnDataChunk({},{},{},{})", id, name, append ? "append" : "start", bytes.size()));
}

void RecordingListener::OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path)
{
    events.push_back(fmt::format("OnCaptureDeleted({},{},{})", kind, name, path));
}

void RecordingListener::OnCaptureRenamed(uint32_t kind, const std::string& oldName,
                                         const std::string& newName)
{
    events.push_back(fmt::format("OnCaptureRenamed({},{},{})", kind, oldName, newName));
}

} // namespace ZovTest
