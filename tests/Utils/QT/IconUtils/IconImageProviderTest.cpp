/*
 * Stores small one-colour images in an image provider under string ids and reads them back, either
 * by calling requestImage directly or through a QML Image element. Registration has to come before
 * storing, because the URL that SetImage returns carries the registered provider id. Pixel buffers
 * have shared ownership, so the tests watch them through weak pointers to see who still holds one,
 * and they read captured log messages to see which check refused a call. The later tests store and
 * request from two threads and trace how a byte budget decides which images stay held.
 */
#include "LogRecorder.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using ZOV::IconImageProvider;
using ZOV::ImageData;
using Strings = std::vector<std::string>;

namespace
{
// A width x height image of one colour, in a buffer of its own.
ImageData MakeImage(int32_t width, int32_t height, uint32_t argb, size_t extraBytes = 0)
{
    // The vector counts uint32_t elements, so extraBytes adds whole pixels: 4 x 4 with 1 extra
    // gives 17 elements, or 68 bytes.
    auto buffer =
        std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(width * height) + extraBytes, argb);
    ImageData image;
    image.width = width;
    image.height = height;
    // After the return this owner is the only strong reference to the vector, which the weak_ptr
    // checks in the tests depend on.
    image.pixels.owner = buffer;
    image.pixels.begin = reinterpret_cast<const unsigned char*>(buffer->data());
    // The range stops after width * height * 4 bytes, 16 for 2 x 2, however many spare elements
    // lie behind it.
    image.pixels.end = image.pixels.begin + static_cast<size_t>(width * height) * 4;
    return image;
}

// An engine with a registered provider; the engine owns the provider.
struct Registered
{
    Registered()
    {
        auto owned = std::make_unique<IconImageProvider>(QQmlImageProviderBase::Image);
        provider = owned.get();
        provider->Register(&engine, "ICN");
        // Register has handed the provider to the engine by now; without this release both would
        // delete it.
        owned.release();
    }
    QQmlEngine engine;
    // Borrowed pointer, valid only as long as the engine lives.
    IconImageProvider* provider = nullptr;
};

// Reads the raw 32-bit word, which for Format_ARGB32 compares directly with a 0xAARRGGBB value.
// Needs a non-null image.
uint32_t FirstPixel(const QImage& image)
{
    return reinterpret_cast<const uint32_t*>(image.constBits())[0];
}
} // namespace

TEST(IconImageProvider, RegistrationComesFirstAndOnlyOnce)
{
    IconImageProvider provider(QQmlImageProviderBase::Image);
    EXPECT_EQ(provider.imageType(), QQmlImageProviderBase::Image);
    EXPECT_EQ(provider.flags(), QQmlImageProviderBase::Flags());
    {
        ZovTest::ScopedLogCapture capture;
        EXPECT_EQ(provider.SetImage("a_thumb", MakeImage(2, 2, 0xFF112233)), "");
        provider.Register(nullptr, "ICN");
        const auto entries = capture.Entries();
        // One entry for each refused call, in call order: storing without a registered id, then
        // registering with a null engine.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message, "!m_uri_prefix.isEmpty(): ");
        EXPECT_EQ(entries[0].function, "ZOV::IconImageProvider::SetImage");
        // The entries are matched down to the position of the check, so moving these checks inside
        // the provider also means changing the numbers here and below.
        EXPECT_EQ(entries[0].line, 69);
        EXPECT_EQ(entries[1].message, "p_qml_engine: ");
        EXPECT_EQ(entries[1].function, "ZOV::IconImageProvider::Register");
        EXPECT_EQ(entries[1].line, 57);
    }
    // The refused store left nothing behind, and a null size pointer is accepted.
    EXPECT_TRUE(provider.requestImage("a_thumb", nullptr, QSize()).isNull());

    Registered registered;
    QQmlEngine other;
    ZovTest::ScopedLogCapture capture;
    registered.provider->Register(&other, "OTHER");
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "m_registered_provider_id.isEmpty(): ");
    EXPECT_EQ(entries[0].line, 58);
    // The second engine must not receive the provider: both engines would then own it and delete
    // it.
    EXPECT_EQ(other.imageProvider("OTHER"), nullptr);
    EXPECT_EQ(registered.engine.imageProvider("ICN"), registered.provider);
    EXPECT_EQ(registered.provider->SetImage("a_thumb", MakeImage(1, 1, 0xFF000000)), "image://ICN/a_thumb");
}

TEST(IconImageProvider, ServesTheStoredPixelsWithoutACopyAtTheirOwnSize)
{
    Registered registered;
    ImageData image = MakeImage(3, 2, 0xFF102030);
    const unsigned char* pixels = image.pixels.begin;
    // Taken before the move and without adding a strong reference, so it reports what the provider
    // does with the buffer.
    std::weak_ptr<const void> buffer = image.pixels.owner;
    ASSERT_EQ(registered.provider->SetImage("cap_thumb", std::move(image)), "image://ICN/cap_thumb");

    // The requested size is varied from unset to smaller, larger and partly negative to show that
    // it has no influence: no scaling takes place.
    for (const QSize& requested : {QSize(), QSize(1, 1), QSize(300, 200), QSize(-1, 5)})
    {
        // A default QSize is (-1, -1), so (-7, -7) tells "not written" apart from "written with a
        // default".
        QSize size(-7, -7);
        const QImage served = registered.provider->requestImage("cap_thumb", &size, requested);
        ASSERT_FALSE(served.isNull());
        EXPECT_EQ(size, QSize(3, 2));
        EXPECT_EQ(served.size(), QSize(3, 2));
        EXPECT_EQ(served.format(), QImage::Format_ARGB32);
        // Equal addresses prove that the served image points into the stored buffer.
        EXPECT_EQ(served.constBits(), pixels);
        // The last pixel of 3 x 2, at byte (1 * 3 + 2) * 4 = 20, is only found there if a row
        // takes 12 bytes.
        EXPECT_EQ(served.pixel(2, 1), 0xFF102030u);
    }

    QSize untouched(-7, -7);
    EXPECT_TRUE(registered.provider->requestImage("unknown", &untouched, QSize()).isNull());
    EXPECT_EQ(untouched, QSize(-7, -7));
    // The id is stored, yet a provider of type Image hands out no pixmap and leaves the size
    // alone.
    EXPECT_TRUE(registered.provider->requestPixmap("cap_thumb", &untouched, QSize()).isNull());
    EXPECT_EQ(untouched, QSize(-7, -7));
    EXPECT_FALSE(buffer.expired());
}

TEST(IconImageProvider, ServedImagesOutliveReplacementAndTheProvider)
{
    // Declared outside the block so that the served image survives the engine and its provider.
    QImage first;
    std::weak_ptr<const void> firstBuffer;
    {
        Registered registered;
        ImageData image = MakeImage(2, 2, 0xFFAA0000);
        firstBuffer = image.pixels.owner;
        registered.provider->SetImage("x", std::move(image));
        first = registered.provider->requestImage("x", nullptr, QSize());
        // Replacing the image makes the provider drop its reference to the first buffer.
        registered.provider->SetImage("x", MakeImage(4, 4, 0xFF00BB00));
        const QImage second = registered.provider->requestImage("x", nullptr, QSize());
        EXPECT_EQ(second.size(), QSize(4, 4));
        EXPECT_EQ(FirstPixel(second), 0xFF00BB00u);
        EXPECT_FALSE(firstBuffer.expired()); // only the served image holds it now
    }
    EXPECT_EQ(FirstPixel(first), 0xFFAA0000u);
    // Releases the last reference; a buffer still alive afterwards would mean a leaked owner.
    first = QImage();
    EXPECT_TRUE(firstBuffer.expired());
}

TEST(IconImageProvider, RefusesImagesThatCannotBackTheirSize)
{
    struct Case
    {
        const char* what;
        // Damages one property of an otherwise valid 4 x 4 image.
        std::function<void(ImageData&)> spoil;
        std::string message;
    };
    // The intact image covers 4 * 4 * 4 = 64 bytes. Cutting one byte leaves 63, and a height of 5
    // would need 80. INT32_MAX as width also needs far more than 64 bytes, but only the size
    // message is expected, so the size check has to come before the coverage check.
    const std::vector<Case> cases = {
        {"empty range", [](ImageData& i) { i.pixels.end = i.pixels.begin; }, "image.pixels: "},
        {"null begin", [](ImageData& i) { i.pixels.begin = nullptr; }, "image.pixels: "},
        {"inverted range", [](ImageData& i) { std::swap(i.pixels.begin, i.pixels.end); }, "image.pixels: "},
        {"short buffer", [](ImageData& i) { i.pixels.end -= 1; }, "CoversSize(image): "},
        {"one row short", [](ImageData& i) { i.height += 1; }, "CoversSize(image): "},
        {"zero width", [](ImageData& i) { i.width = 0; }, "HasValidSize(image): "},
        {"negative height", [](ImageData& i) { i.height = -2; }, "HasValidSize(image): "},
        {"huge width", [](ImageData& i) { i.width = INT32_MAX; }, "HasValidSize(image): "},
        {"misaligned",
         [](ImageData& i)
         {
             // One byte further the address is no multiple of four. A 1 x 1 image needs 4 of the
             // 63 bytes left, so coverage passes and alignment alone fails.
             i.pixels.begin += 1;
             i.width = 1;
             i.height = 1;
         },
         "IsAligned(image): "},
    };
    Registered registered;
    for (const Case& c : cases)
    {
        ImageData image = MakeImage(4, 4, 0xFF000000, 1);
        c.spoil(image);
        std::weak_ptr<const void> buffer = image.pixels.owner;
        // A new capture for each case keeps the messages of earlier cases out of the comparison.
        ZovTest::ScopedLogCapture capture;
        EXPECT_EQ(registered.provider->SetImage(c.what, std::move(image)), "") << c.what;
        EXPECT_EQ(capture.Messages(), Strings({c.message})) << c.what;
        // A refused image must not be kept: its buffer is freed although the caller moved it in.
        EXPECT_TRUE(buffer.expired()) << c.what;
        EXPECT_TRUE(registered.provider->requestImage(c.what, nullptr, QSize()).isNull()) << c.what;
    }
    ZovTest::ScopedLogCapture capture;
    EXPECT_EQ(registered.provider->SetImage("", MakeImage(1, 1, 0)), "");
    EXPECT_EQ(capture.Messages(), Strings({"!id.isEmpty(): "}));
    // A longer buffer than the image needs is fine: the rest is never read.
    EXPECT_EQ(registered.provider->SetImage("long", MakeImage(2, 2, 0, 8)), "image://ICN/long");
}

TEST(IconImageProvider, QmlImageLoadsThroughTheProvider)
{
    Registered registered;
    registered.provider->SetImage("file_thumb", MakeImage(5, 3, 0xFF445566));
    for (const char* asynchronous : {"false", "true"})
    {
        QQmlComponent component(&registered.engine);
        component.setData(QByteArray("import QtQuick 2.15\nImage { asynchronous: ") + asynchronous +
                              "; source: \"image://ICN/file_thumb\" }",
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        ASSERT_TRUE(image) << component.errorString().toStdString();
        // An asynchronous load reports back through this thread's events, so they have to be
        // processed while waiting. The 200 rounds sleep 5 ms each, which allows at least one
        // second before the status check fails.
        for (int i = 0; i < 200 && image->property("status").toInt() == 2; ++i) // Image.Loading
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(image->property("status").toInt(), 1) << asynchronous; // Image.Ready
        // The QML text sets no sourceSize, so 5 x 3 can only come from the served image.
        EXPECT_EQ(image->property("sourceSize").toSize(), QSize(5, 3)) << asynchronous;
    }
}

// The engine asks for images on its loading thread while the GUI thread stores them.
TEST(IconImageProvider, RequestsFromAnotherThreadWhileStoring)
{
    Registered registered;
    // Stored before the reader starts, so its first request already finds the id.
    registered.provider->SetImage("shared", MakeImage(8, 8, 0xFF000001));
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    std::thread reader(
        [&]
        {
            while (!done)
            {
                const QImage image = registered.provider->requestImage("shared", nullptr, QSize());
                if (!image.isNull() && image.width() == 8)
                    ++served;
                registered.provider->requestPixmap("shared", nullptr, QSize());
            }
        });
    for (uint32_t i = 0; i < 2000; ++i)
    {
        // Each store drops the provider's reference to a buffer that the reader may be using at
        // that moment.
        registered.provider->SetImage("shared", MakeImage(8, 8, 0xFF000000 | i));
        // Sixteen ids are reused in turn, for example i = 17 replaces "other_1", so insertions and
        // replacements mix.
        registered.provider->SetImage("other_" + QString::number(i % 16), MakeImage(2, 2, i));
    }
    // All 2000 stores may finish before the reader gets a turn; ending it now could leave the
    // count at 0.
    while (served == 0)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_GT(served.load(), 0);
}

TEST(IconImageProvider, ABudgetHoldsTheImagesUsedMostRecentlyAndAnnouncesOnceALetGoImageIsWanted)
{
    Registered registered;
    IconImageProvider& provider = *registered.provider;
    QStringList wanted;
    // A lambda connected without a context object runs inside the emitting call, so the list is up
    // to date without an event loop.
    QObject::connect(&provider.GetNotifier(), &ZOV::IconImageNotifier::imageWanted,
                     [&](const QString& id) { wanted.append(id); });
    // 4 x 2 pixels of four bytes are 32 bytes, so the budget of 64 holds two such images.
    constexpr size_t kImageBytes = 4 * 2 * 4;
    provider.SetBudget(2 * kImageBytes);
    provider.SetImage("a", MakeImage(4, 2, 0xFF0000AA));
    provider.SetImage("b", MakeImage(4, 2, 0xFF0000BB));
    QSize size;
    ASSERT_FALSE(provider.requestImage("a", &size, QSize()).isNull()); // a is now used after b
    // The third image would make 96 bytes; b, now the least recently used, is let go.
    provider.SetImage("c", MakeImage(4, 2, 0xFF0000CC));
    EXPECT_EQ(provider.GetHeldBytes(), 2 * kImageBytes);
    EXPECT_FALSE(provider.GetImage("a").pixels.begin == nullptr);
    EXPECT_TRUE(provider.GetImage("b").pixels.begin == nullptr);

    EXPECT_TRUE(provider.requestImage("b", &size, QSize()).isNull());
    EXPECT_TRUE(provider.requestImage("b", &size, QSize()).isNull());
    EXPECT_TRUE(provider.requestImage("never", &size, QSize()).isNull());
    // Two requests for b announce it once, and an id that was never stored is not announced.
    EXPECT_EQ(wanted, QStringList{"b"});

    // Storing it again holds it; the image stored last is held whatever the budget.
    provider.SetImage("b", MakeImage(4, 2, 0xFF0000BB));
    EXPECT_EQ(FirstPixel(provider.requestImage("b", &size, QSize())), 0xFF0000BBu);
    provider.SetImage("big", MakeImage(8, 8, 0xFF00000F));
    // At 256 bytes the image exceeds the budget of 64 by itself, so all others go and it alone
    // stays.
    EXPECT_EQ(provider.GetHeldBytes(), size_t{8 * 8 * 4});
    provider.RemoveImage("big");
    EXPECT_EQ(provider.GetHeldBytes(), 0u);
    EXPECT_TRUE(provider.requestImage("big", &size, QSize()).isNull());
    EXPECT_EQ(wanted, QStringList{"b"}); // a removed image is not wanted back
}

TEST(IconImageProvider, WithoutABudgetEveryImageIsHeldAndReplacingCountsOnce)
{
    Registered registered;
    IconImageProvider& provider = *registered.provider;
    for (int i = 0; i < 100; ++i)
        provider.SetImage(QString::number(i), MakeImage(4, 2, 0xFF000000u + i));
    provider.SetImage("7", MakeImage(2, 2, 0xFF000007));
    // Replacing "7" swaps its 32 bytes for 16: 99 * 32 + 16 = 3184.
    EXPECT_EQ(provider.GetHeldBytes(), size_t{99 * 32 + 16});
    QSize size;
    EXPECT_FALSE(provider.requestImage("0", &size, QSize()).isNull());
    // A budget set later lets go of the oldest at once: "0" was served last, "7" stored last.
    provider.SetBudget(64);
    // "7" with 16 bytes and "0" with 32 make 48; a third image of 32 would reach 80 and break the
    // budget of 64.
    EXPECT_EQ(provider.GetHeldBytes(), 48u);
    EXPECT_NE(provider.GetImage("0").pixels.begin, nullptr);
    EXPECT_NE(provider.GetImage("7").pixels.begin, nullptr);
    EXPECT_EQ(provider.GetImage("99").pixels.begin, nullptr);
}
