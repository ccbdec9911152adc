#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

class StorageManager;

// One listed capture of a StorageManager, which owns it. Requests go out through the manager.
class File final : public CaptureFilesStorage::IFile
{
public:
    File(StorageManager* manager, const CaptureFilesStorage::StorageFile& entry);
    // Tells the listeners that the file goes away.
    ~File() override;

    const char* GetName() const override { return m_entry.name.c_str(); }
    const char* GetPath() const override { return m_entry.path.c_str(); }
    int64_t GetCreationTime() const override { return m_entry.creationTime; }
    int64_t GetLastWriteTime() const override { return m_entry.lastWriteTime; }
    uint64_t GetSize() const override { return m_entry.size; }
    uint32_t GetKind() const override { return m_entry.kind; }
    bool LoadStats() override;
    bool Delete() override;
    void Rename(const char* newName) override;
    CaptureFilesStorage::IProgress* Copy(const char* destination) override;
    CaptureFilesStorage::IProgress* Fetch() override;

    const CaptureFilesStorage::StorageFile& Entry() const { return m_entry; }
    // Takes a new listing's values; tells the listeners when they differ.
    void Update(const CaptureFilesStorage::StorageFile& entry);
    void SetName(const std::string& name);

private:
    StorageManager* m_p_manager;
    CaptureFilesStorage::StorageFile m_entry;
};
