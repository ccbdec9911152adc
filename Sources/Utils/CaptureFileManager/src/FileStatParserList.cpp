/*
 * Links parsers into a list through their own base constructor and builds the load-time ones on
 * first use. Static registrations only fill slots; First then leads through EnsureLoadTimeParsers
 * to the accessors, whose parsers push themselves to the front.
 */
#include "Utils/CaptureFileManager/src/FileStatParserList.h"

#include "Utils/CaptureFileManager/src/CaptureKind.h"

#include <atomic>

namespace
{
// Both constant-initialised, so registrations of modules initialised before this one find them ready.
FileStatParserList::Accessor g_loadTimeSlots[FileStatParserList::LoadTimeSlotCount] = {};
std::atomic<bool> g_loadTimeParsersBuilt{false};
std::atomic<const FileStatParser*> g_first{nullptr};

// Set while this thread constructs the load-time parsers: their accessors come back here.
thread_local bool t_constructingLoadTimeParsers = false;
} // namespace

FileStatParser::FileStatParser()
{
    // The derived part is not constructed yet, so PushFront may only link the address and must not
    // call virtual methods.
    FileStatParserList::PushFront(*this);
}

FileStatParserList::LoadTimeRegistration::LoadTimeRegistration(LoadTimeSlot slot, Accessor accessor)
{
    g_loadTimeSlots[slot] = accessor;
    // The slots are walked just once, so a registration after that has to call its accessor
    // itself.
    if (g_loadTimeParsersBuilt.load(std::memory_order_acquire))
    {
        accessor();
    }
}

const FileStatParser* FileStatParserList::First()
{
    EnsureLoadTimeParsers();
    return g_first.load(std::memory_order_acquire);
}

void FileStatParserList::EnsureLoadTimeParsers()
{
    // The accessors called below come back here on the same thread; without this return they would
    // re-enter the initialisation of s_built, which is undefined behaviour.
    if (t_constructingLoadTimeParsers)
    {
        return;
    }
    // Runs once; other threads wait here until the list is complete.
    static const bool s_built = (ConstructLoadTimeParsers(), true);
    static_cast<void>(s_built);
}

void FileStatParserList::ConstructLoadTimeParsers()
{
    t_constructingLoadTimeParsers = true;
    // Each parser goes in front of the previous one, so a walk meets GlesFrameSlot before
    // DxFrameSlot.
    for (Accessor accessor : g_loadTimeSlots)
    {
        if (accessor != nullptr)
        {
            accessor();
        }
    }
    t_constructingLoadTimeParsers = false;
    g_loadTimeParsersBuilt.store(true, std::memory_order_release);
}

void FileStatParserList::PushFront(FileStatParser& parser)
{
    // The link is set before the release store, so a reader that sees the new front also sees its
    // successor.
    parser.m_p_next = g_first.load(std::memory_order_acquire);
    g_first.store(&parser, std::memory_order_release);
}

const FileStatParser* FindParserByKind(uint32_t kind)
{
    // A kind of 0x10003 is looked up as 0x0003.
    const uint32_t parserKind = kind & CaptureFilesStorage::CaptureKind::ParserBits;
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
    {
        if (parser->Kind() == parserKind)
        {
            return parser;
        }
    }
    return nullptr;
}
