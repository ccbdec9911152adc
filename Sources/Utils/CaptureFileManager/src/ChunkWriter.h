#pragma once

#include "Utils/CaptureFileManager/src/OSLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Writes the pieces of the files of one incoming capture. Nothing lands under the capture's name before
// the request completes: the bytes go to a temporary beside it (a file, or a folder for a capture that
// is a folder) that no listing shows, which Complete renames onto the capture's name and Discard, or
// the writer's destruction, removes. A temporary left by a process that died is removed by the next
// listing of its folder.
class ChunkWriter
{
public:
    // capture: the path the finished capture takes; every chunk must name it or a file below it.
    ChunkWriter(uint64_t id, const gear_box::IOSLayer& os, const std::string& capture);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // append false starts path (the capture itself, or a file of a folder capture), true appends to the
    // current file. Returns 0, 3 (the path is not part of the capture), 4 (the file cannot be created)
    // or 6 (writing failed, or no file was started).
    uint32_t Write(const std::string& path, bool append, const std::vector<char>& bytes);
    // Closes the current file and renames the temporary onto the capture's name, never replacing
    // anything there. 0, or 6 after which nothing of the request is left.
    uint32_t Complete();
    // Removes everything the writer wrote.
    void Discard();

    uint64_t Id() const { return m_id; }
    // The capture's path, normalised.
    const std::string& Capture() const { return m_capture; }

    // A name that only a writer's temporary has.
    static bool IsTemporaryName(const std::string& name);
    // Removes the temporary at path unless a live writer holds it.
    static void RemoveIfStale(const gear_box::IOSLayer& os, const std::string& path);

private:
    struct Release
    {
        const gear_box::IOSLayer* os;
        void operator()(gear_box::IOSLayer::WriteRecord* handle) const { os->ReleaseFile(handle); }
    };
    using Handle = std::unique_ptr<gear_box::IOSLayer::WriteRecord, Release>;
    enum class Shape
    {
        None, // nothing written yet
        File,
        Folder
    };

    uint32_t StartFile(const std::string& relative);
    // Creates the temporary of the given shape.
    uint32_t Begin(Shape shape);
    bool CloseCurrent();
    Handle Hold(gear_box::IOSLayer::WriteRecord* handle) const { return Handle(handle, Release{&m_os}); }

    uint64_t m_id;
    const gear_box::IOSLayer& m_os;
    std::string m_capture;
    std::string m_parent;
    std::string m_name;
    Shape m_shape = Shape::None;
    std::string m_temporary;
    Handle m_folderLock;
    Handle m_file;
    // The path of the last chunk: whether it lies in the capture, and where below it.
    std::string m_checkedPath;
    std::string m_checkedRelative;
    bool m_checkedInside = false;
};
