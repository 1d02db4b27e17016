// durvik: opens the instrument link's window without the editor. It has no
// window of its own: it loads libtachlink.so from its own folder, calls
// ShowTheForm and ends when that window is closed. Without the library, or
// without its entry point, it ends at once and says nothing.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "loader.h"
#include "ostrel_version.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("durvik %s\n", OSTREL_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    QApplication app(argc, argv);
    // The returned file name and flag are of no use here.
    durvik::callShowTheForm(durvik::libraryBesideProgram(), &app);
    return 0;
}
