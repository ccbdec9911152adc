/*
 * Turns each storage event into one line of text appended to events, so a test can compare the
 * whole sequence at once. The form chosen at construction decides the wording and, for some
 * events, which details the line carries. Listings, stats, chunks and fractions are also kept as
 * values, each new one replacing the last.
 */
#include "StorageEventRecorder.h"

#include <fmt/format.h>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::StorageFile;

namespace ZovTest
{

void StorageEventRecorder::OnFileList(const std::vector<StorageFile>& files)
{
    // Kept in both forms, since the call form's line holds only the number of files.
    lastFiles = files;
    if (!Short())
    {
        events.push_back(fmt::format("OnFileList({})", files.size()));
        return;
    }
    std::string text = "List[";
    // Two files give "List[a.tcap:4096,b.tcap:1]" and an empty listing gives "List[]".
    for (size_t i = 0; i < files.size(); ++i)
        text += fmt::format("{}{}:{}", i > 0 ? "," : "", files[i].name, files[i].kind);
    events.push_back(text + "]");
}

void StorageEventRecorder::OnError(uint32_t code)
{
    events.push_back(fmt::format("OnError({})", code));
}

void StorageEventRecorder::OnRequestError(uint64_t id, uint32_t code)
{
    events.push_back(fmt::format(Short() ? "Error({},{})" : "OnRequestError({},{})", id, code));
}

void StorageEventRecorder::OnRequestProgress(uint64_t id, float fraction)
{
    // The call form leaves the fraction out of its line, so there it can be read only from this
    // field; the short form writes, for instance, "Progress(7,0.5)".
    lastFraction = fraction;
    events.push_back(Short() ? fmt::format("Progress({},{})", id, fraction)
                             : fmt::format("OnRequestProgress({})", id));
}

void StorageEventRecorder::OnRequestCancelled(uint64_t id)
{
    events.push_back(fmt::format(Short() ? "Cancelled({})" : "OnRequestCancelled({})", id));
}

void StorageEventRecorder::OnRequestCompleted(uint64_t id)
{
    events.push_back(fmt::format(Short() ? "Completed({})" : "OnRequestCompleted({})", id));
}

void StorageEventRecorder::OnStatsLoaded(uint64_t id, const FileStats& stats)
{
    lastStats = stats;
    // Only the short form names the device; the call form shows just the request's id.
    events.push_back(Short() ? fmt::format("Stats({},{})", id, stats.device)
                             : fmt::format("OnStatsLoaded({})", id));
}

void StorageEventRecorder::OnDataChunk(uint64_t id, const std::string& name, bool append,
                                       const std::vector<char>& bytes)
{
    lastChunk = bytes;
    // The short form prints the flag as a bool, as in "Chunk(1,dir/a.bin,true,4096)", where the
    // call form says "append" or "start". Both give the size, not the content.
    events.push_back(Short() ? fmt::format("Chunk({},{},{},{})", id, name, append, bytes.size())
                             : fmt::format("OnDataChunk({},{},{},{})", id, name, append ? "append" : "start",
                                           bytes.size()));
}

void StorageEventRecorder::OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path)
{
    events.push_back(
        fmt::format(Short() ? "Deleted({},{},{})" : "OnCaptureDeleted({},{},{})", kind, name, path));
}

void StorageEventRecorder::OnCaptureRenamed(uint32_t kind, const std::string& oldName,
                                            const std::string& newName)
{
    events.push_back(
        fmt::format(Short() ? "Renamed({},{},{})" : "OnCaptureRenamed({},{},{})", kind, oldName, newName));
}

} // namespace ZovTest
