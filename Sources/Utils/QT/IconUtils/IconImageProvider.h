#pragma once

// Serves raw images held in memory to QML: SetImage stores an image under an id and returns its URL,
// "image://" + provider id + "/" + image id; QML Image elements with that URL get the stored pixels
// without a copy. With a budget, the provider holds the pixels of the images stored or served most
// recently within it and lets go of the others; asking for an image it let go of is announced through
// its notifier, so that the image's owner can build it again.

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QQuickImageProvider>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class QQmlEngine;

namespace ZOV
{
// Bytes inside a buffer that a shared pointer keeps alive.
struct SharedBytes
{
    std::shared_ptr<const void> owner;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;

    // Set when begin is not null and lies before end.
    explicit operator bool() const { return begin != nullptr && begin < end; }
    size_t size() const { return *this ? static_cast<size_t>(end - begin) : 0; }
};

// A raw image: 32-bit ARGB pixels (QImage::Format_ARGB32), rows of width * 4 bytes, top row first.
// Copies share the pixel buffer.
struct ImageData
{
    int32_t width = 0;
    int32_t height = 0;
    SharedBytes pixels;
};

// Announces, on its own thread (the GUI thread), what the engine asked of the provider.
class IconImageNotifier : public QObject
{
    Q_OBJECT

signals:
    // The engine asked for an image that the provider let go of to keep within its budget. Emitted on the
    // thread that asked; connect queued.
    void imageWanted(const QString& id);
};

class IconImageProvider : public QQuickImageProvider
{
public:
    explicit IconImageProvider(QQmlImageProviderBase::ImageType type = QQmlImageProviderBase::Image);
    ~IconImageProvider() override;

    // Hands the provider to the engine, which owns it from then on. Once only.
    void Register(QQmlEngine* p_qml_engine, const QString& id);
    // The image's URL, or an empty string when refused.
    QString SetImage(const QString& id, ImageData image);
    // Drops the image stored under id, if any.
    void RemoveImage(const QString& id);
    // The image stored under id, or an empty one.
    ImageData GetImage(const QString& id);
    // The pixel bytes held at most; 0, the default, holds every image. The image stored last is always
    // held, whatever its size.
    void SetBudget(size_t bytes);
    size_t GetHeldBytes();
    IconImageNotifier& GetNotifier() { return m_notifier; }

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    struct HeldImage
    {
        ImageData image;
        uint64_t last_use = 0; // the use counter when it was last stored or served
    };

    void KeepWithinBudget(const QString& kept_id);

    // Guards both maps, the let-go ids and the counters: the engine asks for images on its loading thread
    // while the GUI thread stores them.
    std::mutex m_images_mutex;
    QMap<QString, HeldImage> m_images;
    QMap<QString, QPixmap> m_pixmaps;
    QSet<QString> m_let_go_ids;
    size_t m_budget_bytes = 0;
    size_t m_held_bytes = 0;
    uint64_t m_use_counter = 0;
    IconImageNotifier m_notifier;
    QString m_registered_provider_id;
    QString m_uri_prefix;
};
} // namespace ZOV
