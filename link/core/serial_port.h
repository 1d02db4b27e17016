// What the link needs from a serial port. The library drives a QSerialPort
// through it; the tests use a scripted port.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/profiles.h"

namespace tachlink {

// Why a port did not open.
struct OpenFailure {
    enum Cause { None, NoDevice, NoPermission, Busy, Other };
    Cause cause = None;
    std::string systemText;  // the system's words for Other
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Device paths of the serial ports the system knows, in no set order.
    virtual std::vector<std::string> systemPorts() = 0;

    // Whether `device` can be opened exclusively right now; it is closed again
    // at once. The port's own device and settings are left alone.
    virtual bool probe(const std::string& device) = 0;

    // Opens settings.portName exclusively for reading and writing (a port in
    // use by another program is refused), applies the settings, switches DTR
    // and RTS on. True when the port is open afterwards; otherwise
    // openFailure() tells why.
    virtual bool open(const PortSettings& settings) = 0;
    virtual OpenFailure openFailure() const = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Writes all bytes; false when some could not be written because the line
    // took none for `idleTimeoutMs` milliseconds (or the port is closed).
    // Blocks; meant for a few bytes.
    virtual bool write(std::string_view bytes, int idleTimeoutMs) = 0;

    // Queues bytes for the line without waiting: the port hands over what
    // the line takes now and keeps the rest (a line paused by XOFF takes
    // nothing). False when the port is closed.
    virtual bool startWrite(std::string_view bytes) = 0;
    // Queued bytes not yet handed to the line's driver; hands over what it
    // can first.
    virtual std::size_t pendingWrite() = 0;
    // Whether the driver has put every byte it was given on the wire.
    virtual bool outputDrained() = 0;
    // Forgets the queued bytes that the driver has not taken.
    virtual void dropPendingWrite() = 0;
    // Bytes given to startWrite that are not on the wire yet: the queued
    // ones and those the driver still holds.
    virtual std::size_t unsentBytes() = 0;
    // Forgets them and whatever the driver still holds, so that closing does
    // not wait for a line the instrument keeps paused.
    virtual void discardOutput() = 0;

    // The bytes received since the last call; empty when none.
    virtual std::string readAvailable() = 0;

    // True once the open device has reported a hang-up or an error that
    // ends it (the instrument's cable pulled, the adapter gone).
    virtual bool lost() = 0;
};

}  // namespace tachlink
