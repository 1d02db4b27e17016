// The measurement editor.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "gui/desktop.h"
#include "gui/main_window.h"
#include "ostrel_version.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ostrel %s\n", OSTREL_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName("Ostrel");
        QApplication::setApplicationVersion(OSTREL_VERSION);
        // QApplication has taken the whole locale of the environment; keep
        // only its messages and character set, numbers stay "C".
        takeMessageLocale();
        QLocale::setDefault(QLocale::c());
        installQtTranslation(app);
        // The file named on the command line, as the file system spells it;
        // QApplication has already taken out its own options.
        std::vector<std::string> args(argv + 1, argv + argc);
        MainWindow form(std::move(args));
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "ostrel: unexpected error\n");
    }
    return 1;
}
