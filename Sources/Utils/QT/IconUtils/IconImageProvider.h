#pragma once

// Serves raw images held in memory to QML: SetImage stores an image under an id and returns its URL,
// "image://" + provider id + "/" + image id; QML Image elements with that URL get the stored pixels
// without a copy.

#include <QMap>
#include <QPixmap>
#include <QQuickImageProvider>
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

class IconImageProvider : public QQuickImageProvider
{
public:
    explicit IconImageProvider(QQmlImageProviderBase::ImageType type = QQmlImageProviderBase::Image);
    ~IconImageProvider() override;

    // Hands the provider to the engine, which owns it from then on. Once only.
    void Register(QQmlEngine* p_qml_engine, const QString& id);
    // The image's URL, or an empty string when refused.
    QString SetImage(const QString& id, ImageData image);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    // Guards both maps: the engine asks for images on its loading thread while the GUI thread stores them.
    std::mutex m_images_mutex;
    QMap<QString, ImageData> m_images;
    QMap<QString, QPixmap> m_pixmaps;
    QString m_registered_provider_id;
    QString m_uri_prefix;
};
} // namespace ZOV
