/*
 * Gathers one incoming capture under a temporary name beside its destination and puts it in place
 * with a single rename. Write checks that a chunk's path belongs to the capture, StartFile tells
 * from the relative path whether the capture is a file or a folder, and Begin creates the matching
 * temporary. m_shape records whether a temporary exists, while m_file and m_folderLock own the
 * open handles. Complete closes and renames; Discard deletes what was written and also runs on
 * destruction and after a failed Complete. Both return the writer to Shape::None.
 */
#include "Utils/CaptureFileManager/src/ChunkWriter.h"

#include "Utils/CaptureFileManager/src/FolderStatParserBase.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StoragePaths.h"

#include <cctype>
#include <random>

namespace StorageError = CaptureFilesStorage::StorageError;

namespace
{
constexpr char kTemporarySuffix[] = ".zov_partial";
// sizeof counts the terminating zero, which is not part of the suffix.
constexpr size_t kSuffixLength = sizeof(kTemporarySuffix) - 1;
constexpr size_t kTokenLength = 16;

// "." + name + "." + 16 hexadecimal digits + ".zov_partial": hidden, unique, and matched by no parser.
std::string TemporaryName(const std::string& name)
{
    std::random_device random;
    // Two 32-bit draws make 64 bits, exactly the 16 digits of 4 bits each. The digits are written
    // lowest first, so a token ending in 1f gives a text starting with "f1".
    const uint64_t token = (static_cast<uint64_t>(random()) << 32) ^ random();
    static const char digits[] = "0123456789abcdef";
    std::string text(kTokenLength, '0');
    for (size_t i = 0; i < kTokenLength; ++i)
        text[i] = digits[(token >> (4 * i)) & 0xF];
    return "." + name + "." + text + kTemporarySuffix;
}

// A temporary file, or a temporary folder with everything in it (links removed as links).
void RemoveTree(const gear_box::IOSLayer& os, const std::string& path)
{
    // GetEntry reports a link as itself, so a link to a folder takes the RemoveFile branch and the
    // folder it leads to is left alone.
    if (os.GetEntry(path.c_str()).type == gear_box::IOSLayer::EntryInfo::Directory)
        CaptureFilesStorage::RemoveFolder(path, os);
    else
        os.RemoveFile(path.c_str());
}
} // namespace

// Hold reads m_os, so m_os must stay declared before the two handles. Even the empty handles need
// it, because the deleter calls through it for whatever they hold later.
ChunkWriter::ChunkWriter(uint64_t id, const gear_box::IOSLayer& os, const std::string& capture)
    : m_id(id), m_os(os), m_capture(CaptureFilesStorage::NormalizePath(capture)), m_folderLock(Hold(nullptr)),
      m_file(Hold(nullptr))
{
    const size_t separator = m_capture.rfind('/');
    // "/a/cap" splits into "/a" and "cap". For "/cap" the separator itself is kept, so the parent
    // is "/" and not empty; a path without a separator has an empty parent.
    m_parent =
        separator == std::string::npos ? std::string() : m_capture.substr(0, separator == 0 ? 1 : separator);
    m_name = separator == std::string::npos ? m_capture : m_capture.substr(separator + 1);
}

ChunkWriter::~ChunkWriter()
{
    Discard();
}

bool ChunkWriter::IsTemporaryName(const std::string& name)
{
    // Two dots, at least one character of name, 16 digits and the 12 characters of the suffix: 31
    // in all. The minimum also keeps the index arithmetic below from wrapping.
    const size_t minimum = 1 + 1 + 1 + kTokenLength + kSuffixLength;
    if (name.size() < minimum || name.front() != '.' ||
        name.compare(name.size() - kSuffixLength, kSuffixLength, kTemporarySuffix) != 0)
        return false;
    // The token is located from the end because the capture's name may itself contain dots.
    const size_t token = name.size() - kSuffixLength - kTokenLength;
    if (name[token - 1] != '.')
        return false;
    for (size_t i = token; i < token + kTokenLength; ++i)
    {
        // Passing a negative char to isxdigit is undefined, hence the cast.
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

void ChunkWriter::RemoveIfStale(const gear_box::IOSLayer& os, const std::string& path)
{
    // The lock is kept until the tree is gone; without one, the path is left untouched.
    gear_box::IOSLayer::WriteRecord* lock = os.LockUnused(path.c_str());
    if (lock == nullptr)
        return;
    RemoveTree(os, path);
    os.ReleaseFile(lock);
}

uint32_t ChunkWriter::Write(const std::string& path, bool append, const std::vector<char>& bytes)
{
    // Every chunk of a file names the same path: it is checked once, and a chunk costs no allocation.
    if (path != m_checkedPath)
    {
        const std::string target = CaptureFilesStorage::NormalizePath(path);
        m_checkedInside = CaptureFilesStorage::IsAtOrBelow(m_capture, target);
        // The extra 1 skips the separator: for the capture "/c/t", "/c/t/d/x" leaves "d/x". The
        // clamp covers the capture's own path, where substr would otherwise start past the end and
        // throw; it leaves an empty string, which StartFile takes as a single-file capture.
        m_checkedRelative = target.substr(std::min(target.size(), m_capture.size() + 1));
        m_checkedPath = path;
    }
    if (!m_checkedInside)
        return StorageError::OpenFailed;
    if (!append)
    {
        const uint32_t code = StartFile(m_checkedRelative);
        if (code != StorageError::Ok)
            return code;
    }
    if (m_file == nullptr)
        return StorageError::WriteFailed;
    // An empty chunk is valid: with append false it still creates the file, which then stays
    // empty.
    if (!bytes.empty() && !m_os.WriteToFile(m_file.get(), bytes.data(), bytes.size()))
        return StorageError::WriteFailed;
    return StorageError::Ok;
}

uint32_t ChunkWriter::StartFile(const std::string& relative)
{
    const Shape shape = relative.empty() ? Shape::File : Shape::Folder;
    // A request keeps the shape it began with: a folder capture cannot turn into a single file
    // halfway, nor the reverse.
    if (m_shape != Shape::None && m_shape != shape)
        return StorageError::OpenFailed;
    if (shape == Shape::File)
    {
        // The capture's one file starts again: what it held so far goes.
        Discard();
        return Begin(shape);
    }
    if (m_shape == Shape::None)
    {
        const uint32_t code = Begin(shape);
        if (code != StorageError::Ok)
            return code;
    }
    // Only one file is open at a time, and the previous one must close successfully before the
    // next starts, so an error on closing is reported and not lost.
    if (!CloseCurrent())
        return StorageError::WriteFailed;
    const std::string file = m_os.JoinPath(m_temporary.c_str(), relative.c_str());
    // The result is not checked here; a folder that could not be made shows when the file is
    // created in it.
    m_os.MakeDirectory(m_os.DirectoryPart(file.c_str()).c_str());
    m_file = Hold(m_os.CreateFileForWriting(file.c_str(), false));
    return m_file != nullptr ? StorageError::Ok : StorageError::CreateFailed;
}

uint32_t ChunkWriter::Begin(Shape shape)
{
    if (!m_parent.empty())
    {
        m_os.MakeDirectory(m_parent.c_str());
        // Leftovers of an earlier attempt that was killed go before the new one starts.
        if (gear_box::IOSLayer::FindRecord* handle = m_os.FindFirst(m_parent.c_str()))
        {
            std::vector<std::string> stale;
            // An empty name ends the listing. Names are collected first and removed after
            // FindClose, so the folder does not change while it is being listed.
            for (std::string name = m_os.FindNext(handle); !name.empty(); name = m_os.FindNext(handle))
            {
                if (IsTemporaryName(name))
                    stale.push_back(m_os.JoinPath(m_parent.c_str(), name.c_str()));
            }
            m_os.FindClose(handle);
            for (const std::string& path : stale)
                RemoveIfStale(m_os, path);
        }
    }
    const std::string temporary = m_os.JoinPath(m_parent.c_str(), TemporaryName(m_name).c_str());
    // A single file is written through the handle made here, so it goes into m_file. A folder
    // keeps its lock in m_folderLock for the temporary's whole life, while m_file changes from
    // file to file.
    Handle& held = shape == Shape::File ? m_file : m_folderLock;
    held = Hold(shape == Shape::File ? m_os.CreateFileForWriting(temporary.c_str(), true)
                                     : m_os.CreateLockedDirectory(temporary.c_str()));
    if (held == nullptr)
        return StorageError::CreateFailed;
    // Recorded only once the temporary exists, so Discard does not try to remove one that was
    // never created.
    m_temporary = temporary;
    m_shape = shape;
    return StorageError::Ok;
}

bool ChunkWriter::CloseCurrent()
{
    // release gives the handle up to CloseFile, so the deleter does not release it again, and
    // m_file is empty even when closing fails.
    return m_file == nullptr || m_os.CloseFile(m_file.release());
}

uint32_t ChunkWriter::Complete()
{
    if (m_shape == Shape::None)
        return StorageError::Ok; // nothing was written (a capture without bytes)
    // The file is closed before the rename, and a failed close prevents it, so a capture with a
    // write error does not appear under its final name. m_shape is still set at that point, which
    // lets Discard remove the temporary.
    const bool closed = CloseCurrent();
    const bool renamed =
        closed && (m_shape == Shape::File ? m_os.RenameFile(m_temporary.c_str(), m_name.c_str())
                                          : m_os.RenameDirectory(m_temporary.c_str(), m_name.c_str()));
    if (!renamed)
    {
        Discard();
        return StorageError::WriteFailed;
    }
    m_folderLock.reset();
    m_temporary.clear();
    m_shape = Shape::None;
    return StorageError::Ok;
}

void ChunkWriter::Discard()
{
    // The file handle goes before the tree is removed, but the folder lock only after, so another
    // writer's RemoveIfStale leaves the folder alone meanwhile. With Shape::None nothing is
    // removed, so repeated calls do no harm.
    m_file.reset();
    if (m_shape != Shape::None)
        RemoveTree(m_os, m_temporary);
    m_folderLock.reset();
    m_temporary.clear();
    m_shape = Shape::None;
}
