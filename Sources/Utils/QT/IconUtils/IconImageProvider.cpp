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
        HeldImage& held = m_images[id];
        m_held_bytes -= held.image.pixels.size();
        m_held_bytes += image.pixels.size();
        held.image = std::move(image);
        held.last_use = ++m_use_counter;
        m_let_go_ids.remove(id);
        KeepWithinBudget(id);
    }
    return m_uri_prefix + id;
}

void IconImageProvider::RemoveImage(const QString& id)
{
    ImageData removed; // released outside the lock
    std::lock_guard<std::mutex> lock(m_images_mutex);
    m_let_go_ids.remove(id);
    const auto found = m_images.find(id);
    if (found == m_images.end())
        return;
    m_held_bytes -= found->image.pixels.size();
    removed = std::move(found->image);
    m_images.erase(found);
}

ImageData IconImageProvider::GetImage(const QString& id)
{
    std::lock_guard<std::mutex> lock(m_images_mutex);
    const auto found = m_images.constFind(id);
    return found == m_images.constEnd() ? ImageData() : found->image;
}

void IconImageProvider::SetBudget(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_images_mutex);
    m_budget_bytes = bytes;
    KeepWithinBudget(QString());
}

size_t IconImageProvider::GetHeldBytes()
{
    std::lock_guard<std::mutex> lock(m_images_mutex);
    return m_held_bytes;
}

// Lets go of the least recently used images until the held bytes fit the budget, never of kept_id. The
// budget holds a few hundred thumbnails, so a scan for the oldest is cheaper than an ordered index.
void IconImageProvider::KeepWithinBudget(const QString& kept_id)
{
    while (m_budget_bytes != 0 && m_held_bytes > m_budget_bytes)
    {
        auto oldest = m_images.end();
        for (auto it = m_images.begin(); it != m_images.end(); ++it)
        {
            if (it.key() != kept_id && (oldest == m_images.end() || it->last_use < oldest->last_use))
                oldest = it;
        }
        if (oldest == m_images.end())
            return;
        m_held_bytes -= oldest->image.pixels.size();
        m_let_go_ids.insert(oldest.key());
        m_images.erase(oldest);
    }
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    ImageData image;
    {
        std::unique_lock<std::mutex> lock(m_images_mutex);
        const auto found = m_images.find(id);
        if (found == m_images.end())
        {
            const bool was_let_go = m_let_go_ids.remove(id);
            lock.unlock();
            if (was_let_go)
                emit m_notifier.imageWanted(id);
            return {};
        }
        found->last_use = ++m_use_counter;
        image = found->image;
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
