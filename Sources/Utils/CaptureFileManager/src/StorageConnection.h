#pragma once

#include "Utils/CaptureFileManager/src/Gate.h"

// One connection of the host to a remote storage. The connection object is itself the outgoing gate:
// each request is written into it with Reserve calls and sent by Commit.
class IStorageConnection : public gear_box::IGate
{
public:
    // Names the gate into which the host delivers every incoming message, on the storage thread from
    // within IStorageTransport::Pump; null: deliver nothing any more and never touch the old receiver.
    virtual void SetReceiver(gear_box::IGate* receiver) = 0;
    // The receiver dropped a message (malformed or reset); the result is ignored.
    virtual bool OnReceiverReset() = 0;
};
