// durvik: opens the instrument link's window without the editor. It has no
// window of its own: it loads libtachlink.so from its own folder, calls
// ShowTheForm and ends when that window is closed. Without the library, or
// without its entry point, it ends at once and says nothing.
#include <QApplication>

#include "loader.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The returned file name and flag are of no use here.
    durvik::callShowTheForm(durvik::libraryBesideProgram(), &app);
    return 0;
}
