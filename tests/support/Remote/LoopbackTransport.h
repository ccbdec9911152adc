#pragma once

#include "WireBytes.h"

#include "Utils/CaptureFileManager/src/StorageTransport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZovTest
{

class RemoteSimulator;

// A host transport whose far side is a remote target simulated in-process: a stand-alone local Storage
// over its own folder. Requests written into the connection are queued; each Pump does one step: it
// executes one queued request on the far side, or delivers one piece of the oldest reply into the
// receiver (the last piece followed by Commit), or runs one pass of the far side's storage. Pump
// answers true while any of these did something.
//
// Safe to call from several threads (the dialog pumps on its storage thread and asks for the
// connection on its own); every operation takes one recursive lock, which Pump holds while it delivers.
class LoopbackTransport : public IStorageTransport
{
public:
    // remoteFolder must exist; it is the far side's capture folder.
    explicit LoopbackTransport(const std::string& remoteFolder, std::string name = "Loopback");
    ~LoopbackTransport() override;
    LoopbackTransport(const LoopbackTransport&) = delete;
    LoopbackTransport& operator=(const LoopbackTransport&) = delete;

    // IStorageTransport. GetConnection is null while the connection is made unavailable.
    IStorageConnection* GetConnection() override;
    bool Pump() override;
    const std::string& GetName() const override { return m_name; }

    // Calls Pump until it answers false, at most maxSteps times; returns the number of calls that
    // did something.
    size_t PumpAll(size_t maxSteps = 1000000);

    // Bytes per delivered piece of a reply (default 7, so that most replies arrive in several pieces).
    void SetPieceSize(size_t bytes);
    void SetConnectionAvailable(bool available);
    // The far side's clock advances by this much per storage pass (default 0.5 s, so that copies of
    // more than two chunks report progress).
    void SetClockStep(double seconds);
    // Queues raw bytes as one more reply, delivered like any other (for malformed replies).
    void InjectReply(const WireMessage& reply);
    // The outgoing gate refuses one reservation: the next one for 0, the one after for 1, and so on.
    void RefuseReservation(size_t fromNow);

    // The gate the proxy registered, null before and after.
    gear_box::IGate* GetReceiver() const;
    // Opcodes of the requests that reached the far side, in order; malformed ones count apart.
    std::vector<uint32_t> RequestOpcodes() const;
    int MalformedRequests() const;
    // How often the receiver reported a dropped reply (IStorageConnection::OnReceiverReset).
    int ReceiverResets() const;
    const std::string& RemoteFolder() const { return m_remoteFolder; }

private:
    class Connection;

    bool DeliverPiece();

    mutable std::recursive_mutex m_mutex;
    const std::string m_remoteFolder;
    const std::string m_name;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<RemoteSimulator> m_remote;
    bool m_available = true;
    size_t m_pieceSize = 7;
    double m_clock = 0.0;
    double m_clockStep = 0.5;
    size_t m_delivered = 0; // bytes of the front reply already in the receiver
};

} // namespace ZovTest
