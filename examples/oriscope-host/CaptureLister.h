#pragma once

// The headless listing of --list: the dialog's folders plus the ones given, each capture with its metadata
// as the dialog shows it, one tab-separated line each, once every capture's metadata arrived or failed.

#include <QString>
#include <QStringList>

#include <cstdio>

class QObject;

namespace ZOV
{
class IOpenFilePresenter;
} // namespace ZOV

namespace OriscopeHost
{
struct ListingFigures
{
    int captures = 0;
    qint64 metadata_ms = 0;     // from Initialize until every capture's metadata arrived or failed
    qint64 longest_pass_ms = 0; // the longest single pass of the host's event loop meanwhile
    bool complete = false;      // false when the time limit ended the wait
};

class CaptureLister
{
public:
    // presenter is the dialog's root object (its IOpenFilePresenter part is what interface gives).
    CaptureLister(QObject* presenter, ZOV::IOpenFilePresenter* host_interface);

    // Adds the folders as a requested open adds a capture's folder, then waits at most timeout_ms.
    ListingFigures Run(const QStringList& folders, int timeout_ms);
    // The header line and one line per shown capture in the dialog's order.
    void Print(std::FILE* out);

private:
    bool IsEveryCaptureSettled() const;

    QObject* m_p_presenter;
    QObject* m_p_directory_list;
    ZOV::IOpenFilePresenter* m_p_interface;
};
} // namespace OriscopeHost
