#include "loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "tachlink.h"

namespace durvik {

std::string libraryBesideProgram() {
    std::vector<char> exe(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    std::string program = n > 0 ? std::string(exe.data(), static_cast<std::size_t>(n)) : "";
    const auto slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/libtachlink.so";
}

bool callShowTheForm(const std::string& path, void* application, std::string* fileName,
                     unsigned char* flag) {
    // A name without a folder would send dlopen through the search path.
    if (path.empty() || path.front() != '/') return false;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    auto show = reinterpret_cast<ShowTheFormFunction>(::dlsym(library, "ShowTheForm"));
    if (show == nullptr) {
        ::dlclose(library);
        return false;
    }
    std::vector<char> buffer(TACHLINK_PATH_CAPACITY, '\0');
    TachlinkFileName name{buffer.data(), buffer.size(), 0};
    unsigned char done = 0;
    show(application, &name, &done);
    if (name.length >= name.capacity) {
        // The path did not fit: the length is known now, ask nothing more of
        // the window; report the name as empty.
        buffer[0] = '\0';
    }
    ::dlclose(library);
    if (fileName != nullptr) *fileName = buffer.data();
    if (flag != nullptr) *flag = done;
    return true;
}

}  // namespace durvik
