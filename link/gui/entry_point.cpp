// The library's one export.
#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <memory>

#include "core/handback.h"
#include "download_window.h"
#include "qt_link_ui.h"
#include "qt_serial_port.h"
#include "qt_settings_store.h"
#include "tachlink.h"
#include "widgets.h"

namespace {

// The link state lives as long as the library stays loaded.
tachlink::LinkState& linkState() {
    static tachlink::LinkState state;
    return state;
}

// The library's own application object, for hosts without one. QApplication
// keeps argc and argv for its whole life.
int g_argc = 1;
char g_argv0[] = "tachlink";
char* g_argv[] = {g_argv0, nullptr};

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The application the windows belong to. A process has one QApplication, so
// a caller that passes its own (argument 1) is served by the process's
// instance; the pointer itself is never used. A host without one gets an
// application made for this call.
QApplication* applicationFor(std::unique_ptr<QApplication>& own) {
    if (QCoreApplication* existing = QCoreApplication::instance())
        return qobject_cast<QApplication*>(existing);  // null: no windows possible
    // Without a display the platform layer would end the whole process.
    if (!displayAvailable()) return nullptr;
    own = std::make_unique<QApplication>(g_argc, g_argv);
    return own.get();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ShowTheForm(void* /*application*/,
                                                                   TachlinkFileName* fileName,
                                                                   unsigned char* flag) {
    tachlink::LinkState& state = linkState();
    std::unique_ptr<QApplication> own;
    tachlink::guardedCall(
        state, fileName, flag,
        [&] {
            QApplication* app = applicationFor(own);
            if (app == nullptr) return;
            // Numbers always with ".", whatever locale QApplication took
            // from the environment; messages keep the person's language.
            std::setlocale(LC_NUMERIC, "C");
            tachlink::installQtTranslation();
            tachlink::IniSettingsStore store;
            tachlink::QtSerialPort port;
            tachlink::DownloadWindow window(state, store, port);
            window.ShowModal();
        },
        [&](const std::string& what) {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
            tachlink::DialogLinkUi ui;
            ui.messageBox(std::string(tachlink::kCaption), what, tachlink::MsgIcon::Error,
                          tachlink::MsgButtons::Ok);
        });
    // Events still queued for the windows of this call go before the
    // application they belong to, or before the library is unloaded.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    own.reset();
}
