#include "Utils/QT/IconUtils/IconImageProvider.h"

#include "Utils/Logging/Log.h"

#include <QImage>
#include <QQmlEngine>

#include <limits>

namespace ZOV
{
namespace
{
constexpr size_t kBytesPerPixel = 4;

// The share of the pixel buffer that a served QImage holds; Qt calls this when it drops the image data.
void ReleasePixels(void* info)
{
    delete static_cast<std::shared_ptr<const void>*>(info);
}

// Positive sizes whose rows of 32-bit pixels still fit the int that QImage counts bytes per line in.
bool HasValidSize(const ImageData& image)
{
    return image.width > 0 && image.height > 0 &&
           image.width <= std::numeric_limits<int>::max() / static_cast<int>(kBytesPerPixel);
}

// Enough bytes for every row, so that no served image reads past its buffer.
bool CoversSize(const ImageData& image)
{
    return image.pixels.size() / kBytesPerPixel / static_cast<size_t>(image.width) >=
           static_cast<size_t>(image.height);
}

// QImage needs 32-bit aligned data for its 32-bit formats.
bool IsAligned(const ImageData& image)
{
    return reinterpret_cast<uintptr_t>(image.pixels.begin) % alignof(uint32_t) == 0;
}
} // namespace

IconImageProvider::IconImageProvider(QQmlImageProviderBase::ImageType type) : QQuickImageProvider(type) {}

IconImageProvider::~IconImageProvider() = default;

// From here on the engine owns the provider; the caller must not delete it.
// A null engine and a second registration are refused: the first registration stays,
// with its id and its URL prefix, so that the URLs already handed out keep working.
// Nothing takes the provider's mutex here: registration happens on the GUI thread
// before the engine can ask for images, and the prefix is written only here, before
// any SetImage can succeed. The engine adds the provider to its own map, which it
// guards itself.

void IconImageProvider::Register(QQmlEngine* p_qml_engine, const QString& id)
{
    if (!ZOV_CHECK(p_qml_engine) ||                     // no engine to serve from
        !ZOV_CHECK(m_registered_provider_id.isEmpty())) // the first registration stays
        return;
    p_qml_engine->addImageProvider(id, this);
    m_registered_provider_id = id;
    m_uri_prefix = QStringLiteral("image://") + id + QStringLiteral("/");
}

QString IconImageProvider::SetImage(const QString& id, ImageData image)
{
    // A refused image is dropped here, and with it this call's share of its buffer.
    if (!ZOV_CHECK(!id.isEmpty()) ||           // nothing to address the image by
        !ZOV_CHECK(!m_uri_prefix.isEmpty()) || // not registered: there is no URL to give
        !ZOV_CHECK(image.pixels))              // no pixel bytes
        return {};
    if (!ZOV_CHECK(HasValidSize(image)) || !ZOV_CHECK(CoversSize(image)) || !ZOV_CHECK(IsAligned(image)))
        return {};
    {
        std::lock_guard<std::mutex> lock(m_images_mutex);
        m_images[id] = std::move(image);
    }
    return m_uri_prefix + id;
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    ImageData image;
    {
        std::lock_guard<std::mutex> lock(m_images_mutex);
        const auto found = m_images.constFind(id);
        if (found == m_images.constEnd())
            return {};
        image = found.value();
    }
    // The served image points into the stored buffer and keeps its own share of it, so it stays valid after
    // the entry is replaced or the provider is gone.
    auto share = std::make_unique<std::shared_ptr<const void>>(image.pixels.owner);
    QImage served(image.pixels.begin, image.width, image.height,
                  image.width * static_cast<int>(kBytesPerPixel), QImage::Format_ARGB32, ReleasePixels,
                  share.get());
    if (served.isNull())
        return {};
    share.release(); // now Qt's: ReleasePixels deletes it
    if (size != nullptr)
        *size = served.size();
    return served;
}

QPixmap IconImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    QPixmap pixmap;
    {
        std::lock_guard<std::mutex> lock(m_images_mutex);
        const auto found = m_pixmaps.constFind(id);
        if (found == m_pixmaps.constEnd())
            return {};
        pixmap = found.value();
    }
    if (size != nullptr)
        *size = pixmap.size();
    return pixmap;
}
} // namespace ZOV
