#include "Utils/CaptureFileManager/src/File.h"

#include "Utils/CaptureFileManager/src/StorageManager.h"

using CaptureFilesStorage::IFileListener;
using CaptureFilesStorage::IProgress;
using CaptureFilesStorage::IStorage;

File::File(StorageManager* manager, const CaptureFilesStorage::StorageFile& entry)
    : m_p_manager(manager), m_entry(entry)
{
}

File::~File()
{
    Broadcast(&IFileListener::OnRemoved);
}

bool File::LoadStats()
{
    const Progress* request = m_p_manager->NewRequest(this);
    return m_p_manager->m_request_source.Broadcast(&IStorage::LoadStats, request->Id(), m_entry.name,
                                                   m_entry.path);
}

bool File::Delete()
{
    return m_p_manager->m_request_source.Broadcast(&IStorage::DeleteCapture, m_entry.kind, m_entry.name,
                                                   m_entry.path);
}

void File::Rename(const char* newName)
{
    const std::string target = newName != nullptr ? newName : "";
    // The old name is copied: a synchronous answer renames this file, and every other file of that
    // name must still be found by it.
    const std::string name = m_entry.name;
    m_p_manager->m_request_source.Broadcast(&IStorage::RenameCapture, m_entry.kind, name, target);
}

IProgress* File::Copy(const char* destination)
{
    Progress* request = m_p_manager->NewRequest(nullptr);
    const std::string folder = destination != nullptr ? destination : "";
    // The entry is copied: a synchronous answer may rename or remove this file during the broadcast.
    const CaptureFilesStorage::StorageFile entry = m_entry;
    m_p_manager->m_request_source.Broadcast(&IStorage::CopyCapture, request->Id(), entry, folder);
    return request;
}

IProgress* File::Fetch()
{
    Progress* request = m_p_manager->NewRequest(nullptr);
    const CaptureFilesStorage::StorageFile entry = m_entry;
    m_p_manager->m_request_source.Broadcast(&IStorage::FetchCapture, request->Id(), entry);
    return request;
}

void File::Update(const CaptureFilesStorage::StorageFile& entry)
{
    if (entry == m_entry)
        return;
    // Name and path are equal (that is how the entry was found): only the values change, so the
    // manager's index of names stays valid.
    m_entry.creationTime = entry.creationTime;
    m_entry.lastWriteTime = entry.lastWriteTime;
    m_entry.size = entry.size;
    m_entry.kind = entry.kind;
    Broadcast(&IFileListener::OnChanged);
}

void File::SetName(const std::string& name)
{
    m_entry.name = name;
    Broadcast(&IFileListener::OnRenamed);
}
