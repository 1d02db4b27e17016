#include "gui/link_loader.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <vector>

#include "../link/tachlink.h"

namespace ostrel {

namespace {

// Loaded libraries by path; they stay loaded for the life of the program, as
// their windows and state may outlive a call.
std::map<std::string, void*>& loaded() {
    static std::map<std::string, void*> libraries;
    return libraries;
}

void* loadOnce(const std::string& path) {
    auto it = loaded().find(path);
    if (it != loaded().end()) return it->second;
    // A name without a folder would send dlopen through the search path.
    if (path.empty() || path.front() != '/') return nullptr;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) loaded().emplace(path, library);
    return library;
}

}  // namespace

std::string linkLibraryPath() {
    return QFile::encodeName(QCoreApplication::applicationDirPath() + "/libtachlink.so")
        .toStdString();
}

bool linkLibraryPresent() {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(linkLibraryPath()))).isFile();
}

std::optional<LinkResult> callInstrumentLink(void* application) {
    return callInstrumentLink(linkLibraryPath(), application);
}

std::optional<LinkResult> callInstrumentLink(const std::string& path, void* application) {
    void* library = loadOnce(path);
    if (library == nullptr) return std::nullopt;
    auto show = reinterpret_cast<ShowTheFormFunction>(::dlsym(library, "ShowTheForm"));
    if (show == nullptr) return std::nullopt;

    std::vector<char> buffer(TACHLINK_PATH_CAPACITY, '\0');
    TachlinkFileName name{buffer.data(), buffer.size(), 0};
    unsigned char flag = 0;
    show(application, &name, &flag);
    LinkResult result;
    // A path too long for the buffer comes back empty: no file is offered
    // rather than a cut name.
    if (name.length < name.capacity) result.fileName.assign(buffer.data(), name.length);
    result.flag = flag;
    return result;
}

}  // namespace ostrel
