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
    bool isOpen() const override;
    bool write(std::string_view bytes, int idleTimeoutMs) override;
    std::string readAvailable() override;

    // The system's reason for the last failed open, for the curious.
    QString lastError() const { return m_lastError; }

private:
    QSerialPort m_port;
    QString m_lastError;
};

}  // namespace tachlink
