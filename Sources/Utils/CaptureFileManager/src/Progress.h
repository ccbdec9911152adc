#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <cstdint>

class File;
class StorageManager;

// One pending request of a StorageManager, which owns it until the request ends.
class Progress final : public CaptureFilesStorage::IProgress
{
public:
    Progress(File* file, uint64_t id, StorageManager* manager)
        : m_p_file(file), m_id(id), m_p_manager(manager)
    {
    }

    // Asks the storage to cancel; the request ends when the storage answers.
    void Cancel() override;

    File* GetFile() const { return m_p_file; }
    uint64_t Id() const { return m_id; }

private:
    File* m_p_file;
    uint64_t m_id;
    StorageManager* m_p_manager;
};
