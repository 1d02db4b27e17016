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
    std::string written;
    std::string incoming;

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
        opened = present.count(settings.portName) && !busy.count(settings.portName);
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    bool write(std::string_view bytes, int) override {
        if (!opened) return false;
        written += bytes;
        return true;
    }
    std::string readAvailable() override {
        std::string out;
        out.swap(incoming);
        return out;
    }
};

}  // namespace tachlink::test
