/*
 * Links the host's storage proxy to a simulated remote storage inside one process. Requests
 * written into the connection wait in a queue until Pump hands them to the simulator, whose
 * replies go back to the registered receiver in small pieces. Nothing moves without Pump, so a
 * test controls each step. The transport and its connection share one recursive mutex, because a
 * receiver called during delivery may write a new request on the same thread.
 */
#include "LoopbackTransport.h"

#include "RemoteSimulator.h"

#include <algorithm>
#include <cstring>

namespace ZovTest
{

// The host's connection: the outgoing gate collects one request at a time and queues it for the far
// side on Commit; the receiver is the gate the proxy named.
class LoopbackTransport::Connection : public IStorageConnection
{
public:
    explicit Connection(std::recursive_mutex& mutex) : m_mutex(mutex) { m_current.reserve(4096); }

    char* Reserve(std::size_t n) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Counts down once per reservation: with 1, the first call lowers it to 0 and succeeds,
        // the second finds 0, clears the counter and returns null. Later calls succeed again.
        if (refuseIn && (*refuseIn)-- == 0)
        {
            refuseIn.reset();
            return nullptr;
        }
        const size_t size = m_current.size();
        // Growing may move the buffer, so the bytes of an earlier reservation must be written
        // before the next Reserve.
        m_current.resize(size + n);
        return m_current.data() + size;
    }
    bool Commit() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // One commit is one message, however many reservations filled it.
        requests.push_back(m_current);
        m_current.clear();
        return true;
    }
    bool Reset() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_current.clear();
        return false;
    }
    void SetReceiver(gear_box::IGate* r) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        receiver = r;
    }
    bool OnReceiverReset() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ++receiverResets;
        return true;
    }

    gear_box::IGate* receiver = nullptr;
    std::deque<WireMessage> requests;
    std::optional<size_t> refuseIn;
    int receiverResets = 0;

private:
    std::recursive_mutex& m_mutex;
    WireMessage m_current;
};

LoopbackTransport::LoopbackTransport(const std::string& remoteFolder, std::string name)
    : m_remoteFolder(remoteFolder), m_name(std::move(name)),
      m_connection(std::make_unique<Connection>(m_mutex)),
      m_remote(std::make_unique<RemoteSimulator>(remoteFolder))
{
}

LoopbackTransport::~LoopbackTransport() = default;

IStorageConnection* LoopbackTransport::GetConnection()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_available ? m_connection.get() : nullptr;
}

bool LoopbackTransport::Pump()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The order sets the priority: waiting requests first, then replies, and a storage pass only
    // when neither is left.
    if (!m_connection->requests.empty())
    {
        const WireMessage request = std::move(m_connection->requests.front());
        m_connection->requests.pop_front();
        m_remote->Execute(request);
        return true;
    }
    if (DeliverPiece())
        return true;
    const bool worked = m_remote->StepStorage(m_clock);
    // Only storage passes move the clock; executing requests and delivering pieces take no
    // simulated time.
    m_clock += m_clockStep;
    // A pass that merely queued a reply counts as work too, or PumpAll would stop before
    // delivering it.
    return worked || !m_remote->Replies().empty();
}

// Replies wait while nobody receives; once the receiver is gone they are dropped.
bool LoopbackTransport::DeliverPiece()
{
    std::deque<WireMessage>& replies = m_remote->Replies();
    if (replies.empty())
        return false;
    gear_box::IGate* receiver = m_connection->receiver;
    if (receiver == nullptr)
    {
        replies.clear();
        m_delivered = 0;
        return false;
    }
    const WireMessage& reply = replies.front();
    // With 7 bytes a piece, a reply of 20 bytes arrives as 7, 7 and 6.
    const size_t n = std::min(m_pieceSize, reply.size() - m_delivered);
    // An empty reply still reserves zero bytes and is committed below, so the receiver sees it as
    // a message.
    if (n > 0 || reply.empty())
    {
        char* out = receiver->Reserve(n);
        if (out == nullptr)
        {
            // The receiver has no room: it forgets the pieces it already holds, and the rest of
            // this reply is dropped. That counts as a step, so pumping goes on with the next
            // reply.
            receiver->Reset();
            replies.pop_front();
            m_delivered = 0;
            return true;
        }
        std::memcpy(out, reply.data() + m_delivered, n);
        m_delivered += n;
    }
    if (m_delivered == reply.size())
    {
        // Taken off the queue before Commit: the events it raises may queue further replies.
        replies.pop_front();
        m_delivered = 0;
        receiver->Commit();
    }
    return true;
}

size_t LoopbackTransport::PumpAll(size_t maxSteps)
{
    size_t steps = 0;
    // The limit is tested before Pump, so reaching it makes no extra call. The lock is taken anew
    // in each step, which lets other threads in between.
    while (steps < maxSteps && Pump())
        ++steps;
    return steps;
}

void LoopbackTransport::SetPieceSize(size_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // At least one byte, since pieces of zero bytes would never finish a reply.
    m_pieceSize = std::max<size_t>(bytes, 1);
}

void LoopbackTransport::SetConnectionAvailable(bool available)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_available = available;
}

void LoopbackTransport::SetClockStep(double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_clockStep = seconds;
}

void LoopbackTransport::InjectReply(const WireMessage& reply)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Goes behind the replies already waiting, so a reply in the middle of delivery is not
    // disturbed.
    m_remote->Replies().push_back(reply);
}

void LoopbackTransport::RefuseReservation(size_t fromNow)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_connection->refuseIn = fromNow;
}

gear_box::IGate* LoopbackTransport::GetReceiver() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connection->receiver;
}

std::vector<uint32_t> LoopbackTransport::RequestOpcodes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_remote->Opcodes();
}

int LoopbackTransport::MalformedRequests() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_remote->MalformedRequests();
}

int LoopbackTransport::ReceiverResets() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connection->receiverResets;
}

} // namespace ZovTest
