// A serial port for the core tests: a scripted set of devices, some of them
// busy, and a record of what the link did with it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/serial_port.h"

namespace tachlink::test {

class FakePort : public SerialPort {
public:
    std::vector<std::string> listed;  // what the system lists
    std::set<std::string> present;    // devices that exist (listed or not)
    std::set<std::string> busy;       // held by another program

    std::vector<std::string> probes;
    std::vector<PortSettings> opens;  // settings of every open attempt
    bool opened = false;
    std::string written;   // what reached the instrument
    std::string incoming;  // what the next readAvailable hands over
    // XOFF from the instrument: queued bytes wait until it is lifted.
    bool held = false;
    // The instrument takes one write, then pauses again until `held` is
    // lifted: one line per poll.
    bool holdAfterEach = false;
    std::string queued;
    bool drained = true;     // whether the driver reports its queue empty
    bool vanished = false;   // the device reports a hang-up
    std::vector<std::string> acknowledgements;  // blocking writes
    int discards = 0;  // output thrown away, the driver's included
    OpenFailure failure;  // the cause a refused open gives, when set

    // A device that opens: listed by the system and free.
    void addListed(const std::string& device) {
        listed.push_back(device);
        present.insert(device);
    }

    std::vector<std::string> systemPorts() override { return listed; }
    bool probe(const std::string& device) override {
        probes.push_back(device);
        return present.count(device) && !busy.count(device) &&
               !(opened && opens.back().portName == device);
    }
    bool open(const PortSettings& settings) override {
        opens.push_back(settings);
        opened = failure.cause == OpenFailure::None && present.count(settings.portName) &&
                 !busy.count(settings.portName);
        return opened;
    }
    void close() override {
        opened = false;
        queued.clear();
    }
    OpenFailure openFailure() const override {
        if (opened || opens.empty()) return {};
        const std::string& device = opens.back().portName;
        if (failure.cause != OpenFailure::None) return failure;
        if (!present.count(device)) return {OpenFailure::NoDevice, {}};
        return {OpenFailure::Busy, {}};
    }
    bool isOpen() const override { return opened; }
    bool write(std::string_view bytes, int) override {
        if (!opened) return false;
        acknowledgements.emplace_back(bytes);
        written += bytes;
        return true;
    }
    bool startWrite(std::string_view bytes) override {
        if (!opened) return false;
        queued += bytes;
        pendingWrite();
        return true;
    }
    std::size_t pendingWrite() override {
        if (!held && !queued.empty()) {
            written += queued;
            queued.clear();
            if (holdAfterEach) held = true;
        }
        return queued.size();
    }
    bool outputDrained() override { return queued.empty() && drained; }
    void dropPendingWrite() override { queued.clear(); }
    std::size_t unsentBytes() override { return queued.size() + inDriver; }
    std::size_t inDriver = 0;  // of the step under way, when not drained
    void discardOutput() override {
        queued.clear();
        inDriver = 0;
        drained = true;
        ++discards;
    }
    std::string readAvailable() override {
        std::string out;
        out.swap(incoming);
        return out;
    }
    bool lost() override { return opened && vanished; }
};

}  // namespace tachlink::test
