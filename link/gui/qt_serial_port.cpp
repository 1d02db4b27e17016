#include "qt_serial_port.h"

#include <QSerialPortInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tachlink {

namespace {

void configure(QSerialPort& port, const PortSettings& s) {
    port.setBaudRate(s.baud);
    static constexpr QSerialPort::DataBits kData[] = {QSerialPort::Data5, QSerialPort::Data6,
                                                      QSerialPort::Data7, QSerialPort::Data8};
    static constexpr QSerialPort::Parity kParity[] = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
        QSerialPort::MarkParity, QSerialPort::SpaceParity};
    // A POSIX line knows one or two stop bits; "two" is what a UART sends as
    // one and a half with five data bits, so 1.5 maps to it rather than make
    // the port refuse to open.
    static constexpr QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::TwoStop,
                                                      QSerialPort::TwoStop};
    port.setDataBits(validDataBits(s.dataBits) ? kData[s.dataBits] : QSerialPort::Data8);
    port.setParity(validParity(s.parity) ? kParity[s.parity] : QSerialPort::NoParity);
    port.setStopBits(validStopBits(s.stopBits) ? kStop[s.stopBits] : QSerialPort::OneStop);
    port.setFlowControl(s.flow == 1 ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
}

// QSerialPort already keeps a lock file and asks for exclusive use; an flock
// on top also keeps out a second open of the same device from this process
// and programs that lock that way.
bool lockExclusive(QSerialPort& port) {
    const int fd = static_cast<int>(port.handle());
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Why `device` did not open. The port's own error names permission for a
// device held by another program as well (its lock file), so the device is
// opened once more, bare, to hear the system's reason; when that open
// succeeds, the port was refused for its lock: another program has it.
OpenFailure failureOf(const std::string& device, QSerialPort::SerialPortError error,
                      const QString& text) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        if (error == QSerialPort::PermissionError || error == QSerialPort::OpenError)
            return {OpenFailure::Busy, {}};
        return {OpenFailure::Other, text.toStdString()};
    }
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO:
            return {OpenFailure::NoDevice, {}};
        case EACCES:
        case EPERM:
            return {OpenFailure::NoPermission, {}};
        case EBUSY:
            return {OpenFailure::Busy, {}};
        default:
            return {OpenFailure::Other, std::strerror(errno)};
    }
}

}  // namespace

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() { close(); }

std::vector<std::string> QtSerialPort::systemPorts() {
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(info.systemLocation().toStdString());
    return ports;
}

bool QtSerialPort::probe(const std::string& device) {
    if (device.empty()) return false;
    QSerialPort port;
    port.setPortName(QString::fromStdString(device));
    const bool ok = port.open(QIODevice::ReadWrite) && lockExclusive(port);
    port.close();
    return ok;
}

bool QtSerialPort::open(const PortSettings& settings) {
    close();
    m_lastError.clear();
    m_queued.clear();
    m_lost = false;
    m_failure = {};
    if (settings.portName.empty()) {
        m_failure.cause = OpenFailure::NoDevice;
        return false;
    }
    m_port.setPortName(QString::fromStdString(settings.portName));
    configure(m_port, settings);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_lastError = m_port.errorString();
        m_failure = failureOf(settings.portName, m_port.error(), m_lastError);
        return false;
    }
    if (!lockExclusive(m_port)) {
        m_lastError = QStringLiteral("the port is in use");
        m_failure.cause = OpenFailure::Busy;
        m_port.close();
        return false;
    }
    // Exclusive use: a program that tries to open the device later is
    // refused instead of taking part of the data stream. A device that does
    // not know it is used all the same.
    ::ioctl(static_cast<int>(m_port.handle()), TIOCEXCL);
    // Modem lines are not there on every device (a pseudo-terminal has
    // none); a refusal here does not matter.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    return true;
}

void QtSerialPort::close() {
    m_queued.clear();
    if (m_port.isOpen()) m_port.close();
}

bool QtSerialPort::isOpen() const { return m_port.isOpen(); }

bool QtSerialPort::write(std::string_view bytes, int idleTimeoutMs) {
    if (!m_port.isOpen()) return false;
    if (bytes.empty()) return true;
    const qint64 queued = m_port.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (queued != static_cast<qint64>(bytes.size())) return false;
    while (m_port.bytesToWrite() > 0) {
        const qint64 before = m_port.bytesToWrite();
        if (!m_port.waitForBytesWritten(idleTimeoutMs) && m_port.bytesToWrite() >= before) {
            // Nothing went out for the whole timeout: drop the rest so that it
            // does not reach the instrument later.
            m_port.clear(QSerialPort::Output);
            return false;
        }
        if (!m_port.isOpen()) return false;
    }
    return true;
}

bool QtSerialPort::startWrite(std::string_view bytes) {
    if (!m_port.isOpen()) return false;
    m_queued.append(bytes.data(), bytes.size());
    pushQueued();
    return true;
}

void QtSerialPort::pushQueued() {
    const int fd = static_cast<int>(m_port.handle());
    while (!m_queued.empty() && fd >= 0) {
        // The device is non-blocking: a paused or full line takes nothing.
        const ssize_t n = ::write(fd, m_queued.data(), m_queued.size());
        if (n > 0) {
            m_queued.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) m_lost = true;
        break;
    }
}

std::size_t QtSerialPort::pendingWrite() {
    if (!m_port.isOpen()) return m_queued.size();
    pushQueued();
    return m_queued.size();
}

bool QtSerialPort::outputDrained() {
    if (!m_port.isOpen()) return true;
    pushQueued();
    if (!m_queued.empty() || m_port.bytesToWrite() > 0) return false;
    int inDriver = 0;
    // A device that cannot tell has nothing to wait for.
    if (::ioctl(static_cast<int>(m_port.handle()), TIOCOUTQ, &inDriver) != 0) return true;
    return inDriver == 0;
}

void QtSerialPort::dropPendingWrite() { m_queued.clear(); }

std::size_t QtSerialPort::unsentBytes() {
    if (!m_port.isOpen()) return m_queued.size();
    pushQueued();
    int inDriver = 0;
    if (::ioctl(static_cast<int>(m_port.handle()), TIOCOUTQ, &inDriver) != 0 || inDriver < 0)
        inDriver = 0;
    return m_queued.size() + static_cast<std::size_t>(m_port.bytesToWrite()) +
           static_cast<std::size_t>(inDriver);
}

void QtSerialPort::discardOutput() {
    m_queued.clear();
    if (m_port.isOpen()) m_port.clear(QSerialPort::Output);
}

void QtSerialPort::noteErrors() {
    switch (m_port.error()) {
        case QSerialPort::NoError:
            return;
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::DeviceNotFoundError:
            // A hang-up reads as the end of the device.
            m_lost = true;
            break;
        default:
            break;
    }
    // A poll that found nothing reports a timeout; that is no error here.
    m_port.clearError();
}

std::string QtSerialPort::readAvailable() {
    if (!m_port.isOpen()) return {};
    m_port.waitForReadyRead(0);
    const QByteArray data = m_port.readAll();
    noteErrors();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

bool QtSerialPort::lost() {
    if (m_port.isOpen()) noteErrors();
    return m_lost;
}

}  // namespace tachlink
