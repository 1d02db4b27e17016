// The serial port of the link on QSerialPort.
#pragma once

#include <QSerialPort>

#include "core/serial_port.h"

namespace tachlink {

class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;

    std::vector<std::string> systemPorts() override;
    bool probe(const std::string& device) override;
    bool open(const PortSettings& settings) override;
    void close() override;
    OpenFailure openFailure() const override { return m_failure; }
    bool isOpen() const override;
    bool write(std::string_view bytes, int idleTimeoutMs) override;
    bool startWrite(std::string_view bytes) override;
    std::size_t pendingWrite() override;
    bool outputDrained() override;
    void dropPendingWrite() override;
    std::size_t unsentBytes() override;
    void discardOutput() override;
    std::string readAvailable() override;
    bool lost() override;

    // The system's reason for the last failed open, for the curious.
    QString lastError() const { return m_lastError; }

private:
    // Hands queued bytes to the driver as far as it takes them now.
    void pushQueued();
    void noteErrors();

    QSerialPort m_port;
    QString m_lastError;
    // Bytes of startWrite the driver has not taken yet. They bypass
    // QSerialPort's own buffer, whose flush counts a line paused by XOFF
    // (EAGAIN) as a failed device.
    std::string m_queued;
    bool m_lost = false;
    OpenFailure m_failure;
};

}  // namespace tachlink
