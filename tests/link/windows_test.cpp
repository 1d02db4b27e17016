// Behaviour only the windows can show; everything else is tested on the core.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "../editor/text_fit.h"
#include "core/port_reason.h"
#include "gui/download_window.h"
#include "support/fake_port.h"
#include "support/memory_store.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

using namespace tachlink;
using tachlink::test::FakePort;
using tachlink::test::MemoryStore;
using tachlink::test::ScriptedUi;
using tachlink::test::TempFolder;

namespace {

struct Window : ::testing::Test {
    LinkState state;
    MemoryStore store;
    FakePort port;
    ScriptedUi ui;

    // One listed port gives the settings window a port to preselect; AnEmptyPortListSaysWhy clears
    // the list before building its window.
    void SetUp() override { port.addListed("/dev/ttyUSB0"); }
    // Fills the store with the values the window reads: flat sets the button look, console sets
    // whether the console opens, and Left 40, Top 30, Width 600, Height 300 become the console's
    // position and size, as ConsoleReopensWhereItWasClosed checks with pos (40, 30) and size
    // 600x300.
    void storeWindowValues(bool flat, bool console) {
        store.values = {{"Checked", "1"},      {"LastDir", "/srv/field"}, {"Flat", flat ? "1" : "0"},
                        {"Profile", "0"},      {"Top", "30"},             {"Left", "40"},
                        {"Width", "600"},      {"Height", "300"},         {"Console", console ? "1" : "0"}};
    }
};

// Sends the enter or leave event straight to the widget through sendEvent, so the hover look
// changes at once without a real mouse; (5, 5) is any point inside the widget.
void hover(QWidget* widget, bool in) {
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// An exact match with pure blue, so any tint or blending at the sampled pixel counts as not blue.
bool isBlue(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 255); }

}  // namespace

// The store is only read once windowShown runs, so each test that depends on stored values calls
// it before checking.
TEST_F(Window, FlatButtonsShowABlueFrameUnderTheMouse) {
    storeWindowValues(true, false);
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    ASSERT_TRUE(form.ReceiveButton->isFlat());

    // The frame runs along the edges of the receive button.
    const QRect button = form.ReceiveButton->geometry();
    // geometry() is relative to the parent, so this point matches the form's grabbed image only
    // while the button sits directly on the form; one pixel in from the left edge, at the middle
    // height.
    const QPoint leftEdge(button.left() + 1, button.center().y());
    // Baseline: no frame before the mouse arrives.
    EXPECT_FALSE(isBlue(form.grab().toImage(), leftEdge.x(), leftEdge.y()));
    hover(form.ReceiveButton, true);
    QImage hovered = form.grab().toImage();
    // Left, top and right edges are all sampled, so a partial frame would fail.
    EXPECT_TRUE(isBlue(hovered, leftEdge.x(), leftEdge.y()));
    EXPECT_TRUE(isBlue(hovered, button.center().x(), button.top() + 1));
    EXPECT_TRUE(isBlue(hovered, button.right() - 1, button.center().y()));
    const QRect send = form.SendButton->geometry();
    // The send button's matching pixel must stay unframed while only the receive button is
    // hovered.
    EXPECT_FALSE(isBlue(hovered, send.left() + 1, send.center().y())) << "only the button under the mouse";
    hover(form.ReceiveButton, false);
    EXPECT_FALSE(isBlue(form.grab().toImage(), leftEdge.x(), leftEdge.y()));

    // The settings window's OK button follows the same switch.
    hover(form.Settings->okButton, true);
    // The OK button is measured against its own window's grab, since its geometry is in the
    // settings window's coordinates.
    const QRect ok = form.Settings->okButton->geometry();
    EXPECT_TRUE(isBlue(form.Settings->grab().toImage(), ok.left() + 1, ok.center().y()));

    // Menu item 1528 turns the flat look off at once; no frame then.
    form.linkMenuChosen(CmdFlatButtons);
    EXPECT_FALSE(form.ReceiveButton->isFlat());
    EXPECT_FALSE(form.Settings->okButton->isFlat());
    hover(form.ReceiveButton, true);
    EXPECT_FALSE(isBlue(form.grab().toImage(), leftEdge.x(), leftEdge.y()));
}

TEST_F(Window, LinksLookLikeLinks) {
    DownloadWindow form(state, store, port, &ui);
    // The default store is empty here, so everything checked comes from construction alone.
    EXPECT_EQ(form.windowTitle(), "Durvik");
    // A fixed size, which the texts decide.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // Each link label has its own text and tool tip, but all share one look: bold, italic,
    // underlined, blue, with a pointing-hand cursor.
    struct Case {
        LinkLabel* label;
        const char* text;
        const char* hint;
    } cases[] = {
        {form.settingsLink, "Настройки", "Изменить настройки связи"},
        {form.menuLink, "Меню", "Дополнительные функции"},
        {form.exitLink, "Выход", "Выход из программы"},
        {form.helpLink, "Помощь", "Помощь по программе"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The literals are UTF-8 bytes, so they go through fromUtf8 before comparing with QString.
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.label->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_TRUE(c.label->font().bold());
        EXPECT_TRUE(c.label->font().italic());
        EXPECT_TRUE(c.label->font().underline());
        EXPECT_EQ(c.label->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::blue));
        EXPECT_EQ(c.label->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(form.portSummaryLabel->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(form.ReceiveButton->toolTip(), "Из тахеометра в компьютер");
    EXPECT_EQ(form.SendButton->toolTip(), "Из компьютера в тахеометр");
    EXPECT_EQ(form.statusLabel->text(), "Проверьте настройки связи...");
    // isVisibleTo(&form) asks whether the gauge would show if the form were shown; the form itself
    // is never shown in this test.
    EXPECT_FALSE(form.Gauge->isVisibleTo(&form));
    // Index 5 is the last of six profiles; SettingsWindowStoresATypedDevicePath selects it by that
    // index.
    ASSERT_EQ(form.profileBox->count(), 6);
    EXPECT_EQ(form.profileBox->itemText(5), "Терминал");
}

TEST_F(Window, LinkMenuListsItsCommandsWithCheckMarks) {
    // Checked=1 makes item 1526 start checked; Flat=0 leaves 1528 unchecked.
    storeWindowValues(false, false);  // remembering the folder, buttons not flat
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    // Rows follow the menu's order; command 0 marks a separator, whose other fields are ignored.
    struct Item {
        int command;  // 0: separator
        const char* text;
        bool checkable;
        bool checked;
    } items[] = {
        {1529, "Показать консоль приёма|передачи данных", false, false},
        {1527, "Конвертировать Trimble M3 (формат M5) -> Nikon TXT", false, false},
        {0, "", false, false},
        {1525, "Установка рабочей папки", false, false},
        {1526, "Запоминать последнюю рабочую папку", true, true},
        {0, "", false, false},
        {1528, "Плоские кнопки", true, false},
        {0, "", false, false},
        {1524, "О программе...", false, false},
    };
    const QList<QAction*> actions = form.LinkMenu->actions();
    // The count is checked first so items[i] below never runs past the table.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        const Item& item = items[i];
        EXPECT_EQ(actions[i]->isSeparator(), item.command == 0);
        if (item.command == 0) continue;
        // Each action carries its command id in data() as an int, which menuAction also looks up
        // by.
        EXPECT_EQ(actions[i]->data().toInt(), item.command);
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(actions[i]->isCheckable(), item.checkable);
        EXPECT_EQ(actions[i]->isChecked(), item.checked);
    }
    // Checking an item from the menu toggles the state behind it.
    form.menuAction(1526)->trigger();
    EXPECT_FALSE(state.RememberLastFolder);
    EXPECT_FALSE(form.menuAction(1526)->isChecked());
    // Item 1529 is not checkable; triggering it opens the console.
    form.menuAction(1529)->trigger();
    EXPECT_TRUE(form.Console->isVisible());
}

TEST_F(Window, ClosingWithThePortOpenAsksAndNoKeepsTheWindow) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    // Both the form and the console are shown so the test can see which of them a close hides.
    form.show();
    form.Console->show();
    // An open port is what makes closing ask first.
    ASSERT_TRUE(port.open(form.core().portSettings));

    // ScriptedUi hands out queued answers to message boxes in order; here the single question gets
    // No.
    ui.answers = {MsgAnswer::No};
    // close() returns false when the close event is ignored, so the window, console and port all
    // stay as they were.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Console->isVisible());
    EXPECT_TRUE(port.isOpen());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Разорвать связь и выйти из программы ?");

    // The same question answered Yes lets the close go through, hiding both windows and closing
    // the port.
    ui.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Console->isVisible());
    EXPECT_FALSE(port.isOpen());
    // The console was visible when the close began, so Console is stored as 1 even though the
    // close then hides it.
    EXPECT_EQ(store.values["Console"], "1") << "the console was open at the close";
}

TEST_F(Window, ExitLinkClosesAndEscDoesNot) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    form.show();
    // Unlike the console, the main window ignores Escape.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &esc);
    EXPECT_TRUE(form.isVisible());
    form.exitRequested();
    EXPECT_FALSE(form.isVisible());
    // The store started empty, so a Profile key can only come from the window saving on exit.
    EXPECT_EQ(store.values.count("Profile"), 1u);
}

TEST_F(Window, TransfersDisableEverythingButTheStopLink) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    // During a transfer every control except the exit link is disabled; TheGaugeFollowsASend shows
    // that link becoming the stop link.
    form.SetControlsEnabled(false);
    // The casts give the braced list one element type, QWidget*, so it forms an initializer_list.
    for (QWidget* w : {static_cast<QWidget*>(form.profileBox), static_cast<QWidget*>(form.ReceiveButton),
                       static_cast<QWidget*>(form.SendButton), static_cast<QWidget*>(form.helpLink),
                       static_cast<QWidget*>(form.settingsLink), static_cast<QWidget*>(form.menuLink)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(form.exitLink->isEnabled());
    form.SetControlsEnabled(true);
    EXPECT_TRUE(form.settingsLink->isEnabled());
    EXPECT_TRUE(form.ReceiveButton->isEnabled());
}

TEST_F(Window, ConsoleShowsLinesOnlyWhileOpenAndEscClosesIt) {
    // A console with no parent, tested on its own without a download window.
    ConsoleWindow console(nullptr);
    EXPECT_EQ(console.windowTitle(), "Консоль приёма|передачи (Esc - выход)");
    EXPECT_TRUE(console.consoleView->isReadOnly());
    EXPECT_EQ(console.consoleView->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(console.consoleView->font().pixelSize(), 13);
    EXPECT_EQ(console.consoleView->focusPolicy(), Qt::ClickFocus);

    // Text added while the console is hidden is dropped, so the view is empty once it is shown.
    console.addLine("не видно");
    console.show();
    EXPECT_EQ(console.consoleView->toPlainText(), "");

    // Two sent lines, then received text.
    console.addLine("L1");
    console.addLine("L2");
    // Sent lines are joined by single newlines, with none after the last.
    EXPECT_EQ(console.consoleView->toPlainText(), "L1\nL2");
    console.clearText();

    // Received text breaks where the data does, wherever the reads cut it:
    // a record over three reads, a CR LF split between two, a bare CR.
    const char* reads[] = {"P1,1", ",2\r", "\nP2,3,4\r\nP3", ",5,6\rP4\n"};
    for (const char* chunk : reads) console.addText(chunk);
    EXPECT_EQ(console.consoleView->toPlainText(), "P1,1,2\nP2,3,4\nP3,5,6\nP4\n");
    // A sent line after received text that ended inside a line starts its own.
    console.addText("P5");
    console.addLine("L3");
    EXPECT_EQ(console.consoleView->toPlainText(), "P1,1,2\nP2,3,4\nP3,5,6\nP4\nP5\nL3");

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape hides the console, which then drops lines again until it is reopened.
    QCoreApplication::sendEvent(&console, &esc);
    EXPECT_FALSE(console.isVisible());
    console.addLine("после закрытия");
    console.show();
    // Showing the console clears what it held before.
    EXPECT_EQ(console.consoleView->toPlainText(), "") << "emptied each time it opens";
}

TEST_F(Window, ConsoleReopensWhereItWasClosed) {
    // Console=1, so windowShown opens the console at the stored geometry.
    storeWindowValues(false, true);
    {
        DownloadWindow form(state, store, port, &ui);
        form.windowShown();
        ASSERT_TRUE(form.Console->isVisible());
        EXPECT_EQ(form.Console->size(), QSize(600, 300));
        EXPECT_EQ(form.Console->pos(), QPoint(40, 30));
        // After the move and resize, x 70 is saved as Left and y 80 as Top.
        form.Console->move(70, 80);
        form.Console->resize(500, 200);
        form.show();
        ASSERT_TRUE(form.close());
    }
    EXPECT_EQ(store.values["Left"], "70");
    EXPECT_EQ(store.values["Top"], "80");
    EXPECT_EQ(store.values["Width"], "500");
    EXPECT_EQ(store.values["Height"], "200");
    EXPECT_EQ(store.values["Console"], "1");
}

TEST_F(Window, SettingsWindowStoresATypedDevicePath) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    SettingsWindow& settings = *form.Settings;
    EXPECT_EQ(settings.windowTitle(), "Настройки связи");
    settings.show();
    // The listed /dev/ttyUSB0 is offered by its name only, without the folder.
    EXPECT_EQ(settings.PortComboBox->currentText(), "ttyUSB0");
    EXPECT_EQ(settings.BaudComboBox->currentText(), "9600");
    EXPECT_EQ(settings.SwFlowComboBox->currentText(), "Xon/Xoff");
    EXPECT_EQ(settings.BaudComboBox->count(), 17);
    EXPECT_EQ(settings.ParityComboBox->itemText(4), "Space");

    // setCurrentIndex does not emit activated, so the test emits it to act like a user's choice,
    // which loads that profile's defaults.
    settings.ProfileComboBox->setCurrentIndex(5);
    emit settings.ProfileComboBox->activated(5);
    EXPECT_EQ(settings.SwFlowComboBox->currentText(), "None") << "a new profile's defaults";
    // A typed path that names nothing is refused on OK; the window stays.
    QTemporaryDir folder;
    const QString device = folder.path() + "/ttyV9";
    settings.PortComboBox->setEditText(device);
    // OK checks the typed path first; it names nothing, so an error message is shown and nothing
    // is stored.
    settings.okButton->click();
    EXPECT_TRUE(settings.isVisible());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_NE(ui.shown[0].text.find(device.toStdString() + " не существует"), std::string::npos)
        << ui.shown[0].text;
    // Stored keys are the profile name, a slash and the field; none exists yet for this profile.
    EXPECT_EQ(store.values.count("Терминал/Port"), 0u);

    // Once the device is there, the same path is taken.
    QFile node(device);
    // An empty file at the path is enough for the same OK to pass.
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    settings.okButton->click();
    EXPECT_FALSE(settings.isVisible());
    // The typed path is saved under the profile's key along with the profile's baud rate, and the
    // core's port settings take it too.
    EXPECT_EQ(store.values["Терминал/Port"], device.toStdString());
    EXPECT_EQ(store.values["Терминал/Baud"], "9600");
    EXPECT_EQ(form.core().portSettings.portName, device.toStdString());
}

TEST_F(Window, HelpOpensItsTopicOrSaysItIsMissing) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    QTemporaryDir folder;
    // The help folder does not exist in the temporary directory, so the first attempt must fail
    // with an error.
    form.core().HelpFileName = (folder.path() + "/help/durvik.html").toStdString();
    form.showLinkHelp();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(form.Help->isVisible());

    QDir(folder.path()).mkdir("help");
    QFile page(folder.path() + "/help/durvik.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page holds an anchor named durvik.htm; the viewer is expected to open the file with that
    // name as the URL fragment.
    page.write("<html><body><p>intro</p><a name=\"durvik.htm\"></a><h1>Durvik</h1></body></html>");
    page.close();
    form.showLinkHelp();
    EXPECT_TRUE(form.Help->isVisible());
    EXPECT_EQ(form.Help->browser()->source().fragment(), "durvik.htm");
    EXPECT_EQ(form.Help->browser()->source().toLocalFile(), page.fileName());
}

TEST_F(Window, MenuItem1527ConvertsAnM5File) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    // The convert item is enabled once the window is shown.
    ASSERT_TRUE(form.menuAction(CmdConvertM5)->isEnabled());
    TempFolder folder;
    const std::string source = folder.write(
        "Job.txt",
        "For M5|Adr     2|PI1 ST1                        |X           0.000 m   |"
        "Y           0.000 m   |Z           0.000 m   |O\r\n");
    // ScriptedUi answers the next file dialog with this path.
    ui.files = {source};
    form.menuAction(CmdConvertM5)->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The message gives the output name as job_0.txt, which is where the converted text is read
    // from below.
    EXPECT_EQ(ui.shown[0].text, "Файл Job.txt конвертирован в job_0.txt !");
    // The converted record holds the station name and the three coordinates, each followed by a
    // comma, ending in CR LF.
    EXPECT_EQ(TempFolder::read(folder.file("job_0.txt")), "ST1,0.000,0.000,0.000,\r\n");
}

TEST_F(Window, TheGaugeFollowsASend) {
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    // With holdAfterEach set, the fake port holds after each written line; clearing held before
    // each pollPort lets the send advance.
    port.holdAfterEach = true;
    TempFolder folder;
    // Three lines to send, so the gauge's maximum is 3.
    ui.files = {folder.write("s.txt", "1\n2\n3\n")};
    // The one queued Yes answers the question shown before sending starts.
    ui.answers = {MsgAnswer::Yes};
    form.SendButton->click();
    EXPECT_TRUE(form.Gauge->isVisibleTo(&form));
    EXPECT_EQ(form.Gauge->maximum(), 3);
    // While sending, the exit link reads as the stop link and the send button is disabled.
    EXPECT_EQ(form.exitLink->text(), "Остановить");
    EXPECT_FALSE(form.SendButton->isEnabled());
    port.held = false;
    form.pollPort();
    port.held = false;
    form.pollPort();
    // Two polls after the start have moved the gauge to 2.
    EXPECT_EQ(form.Gauge->value(), 2);
    EXPECT_EQ(form.statusLabel->text(), "Выполняется отправка данных: 33%");
    port.held = false;
    form.pollPort();
    port.held = false;
    form.pollPort();
    // After four polls the send has ended: the gauge is hidden and the send button is enabled
    // again.
    EXPECT_FALSE(form.Gauge->isVisibleTo(&form));
    EXPECT_EQ(form.statusLabel->text(), "Отправка данных закончена.");
    EXPECT_TRUE(form.SendButton->isEnabled());
}

TEST_F(Window, EveryTextOfTheLinkWindowsIsWhole) {
    // The lambda runs once at the default font (step 0) and once one size larger; textfit::cut
    // returns an empty string when no text in the window is clipped.
    textfit::atBothFontSizes([this](int step) {
        SCOPED_TRACE(step ? "one size larger" : "default font");
        // A fresh window per font size, so each picks up that size from the start.
        DownloadWindow form(state, store, port, &ui);
        form.windowShown();
        form.show();
        // The longest texts the window shows: a port path typed by hand and
        // the status of a stopped send.
        form.portSummaryLabel->setText("/dev/serial/by-id/usb-Prolific-port0, 115200, N, 8, 1, Xon/Xoff");
        form.statusLabel->setText("Отправка данных прервана: отправлено 1234567 строк из 2345678.");
        // Lets the layouts settle before the texts are measured.
        QApplication::processEvents();
        EXPECT_EQ(textfit::cut(&form), "");

        form.Settings->show();
        QApplication::processEvents();
        EXPECT_EQ(textfit::cut(form.Settings), "");
        // Closes the settings window without storing anything, ready for the next check.
        form.Settings->cancelSettings();

        form.linkMenuChosen(CmdConsole);
        EXPECT_EQ(textfit::cut(form.Console), "");
        form.Console->close();

        // The about box, checked while it is up.
        std::string about = "no about box";
        // The about box is modal, so linkMenuChosen(CmdAbout) blocks in its event loop; this timer
        // fires inside that loop after 50 ms, measures the box and closes it so the call can
        // return; with no modal widget, about keeps "no about box" and the check fails.
        QTimer::singleShot(50, [&about] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                about = textfit::cut(box);
                box->close();
            }
        });
        form.linkMenuChosen(CmdAbout);
        EXPECT_EQ(about, "");
        form.close();
    });
}

TEST_F(Window, ConsoleAndHelpOpenAboveTheLinkWindow) {
    DownloadWindow form(state, store, port, &ui);
    // These flags are set at construction; windowShown is not called here.
    ASSERT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    for (QWidget* window : {static_cast<QWidget*>(form.Console), static_cast<QWidget*>(form.Help)}) {
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << window->windowTitle().toStdString();
        // Each must be a window of its own, not a child drawn inside the link window.
        EXPECT_TRUE(window->isWindow());
    }
}

TEST_F(Window, AnEmptyPortListSaysWhy) {
    port.listed.clear();
    DownloadWindow form(state, store, port, &ui);
    form.windowShown();
    TempFolder devices;
    // An empty device folder leads to the no-ports reason, the same text as the first PortReason
    // case.
    form.Settings->setDeviceFolder(devices.path());
    form.Settings->show();
    EXPECT_EQ(form.Settings->PortComboBox->count(), 0);
    ASSERT_TRUE(form.Settings->portReasonLabel->isVisible());
    EXPECT_TRUE(form.Settings->portReasonLabel->text().startsWith("Последовательные порты не найдены"));
    // The reason is long, so it must also fit in the settings window without clipping.
    EXPECT_EQ(textfit::cut(form.Settings), "");
    form.Settings->cancelSettings();

    // With a port to choose, nothing to explain.
    port.addListed("/dev/ttyUSB0");
    // The port list is only refreshed by ListFreePorts; once it holds a port, the reason label is
    // hidden.
    form.core().ListFreePorts();
    form.Settings->show();
    EXPECT_FALSE(form.Settings->portReasonLabel->isVisible());
    form.Settings->cancelSettings();
}

TEST(PortReason, NamesTheDeviceWithoutPermissionOrSaysThereIsNone) {
    struct Case {
        const char* what;
        std::vector<SerialDevice> devices;
        const char* starts;
    };
    // Traced: no devices, or only accessible ones, give the no-ports text; any inaccessible device
    // gives the no-access text naming one path, and ttyUSB0 is named ahead of ttyS0 when both are
    // closed.
    const Case cases[] = {
        {"nothing", {}, "Последовательные порты не найдены"},
        {"built-in ports open to the user", {{"/dev/ttyS0", true}, {"/dev/ttyS1", true}},
         "Последовательные порты не найдены"},
        {"a plugged-in device named first",
         {{"/dev/ttyS0", false}, {"/dev/ttyUSB0", false}},
         "Нет доступа к последовательным портам (/dev/ttyUSB0). Пользователь должен входить в группу dialout"},
        {"built-in ports closed", {{"/dev/ttyS0", false}},
         "Нет доступа к последовательным портам (/dev/ttyS0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emptyPortListReason(c.devices).rfind(c.starts, 0), 0u) << c.what;
}

TEST(PortReason, FindsTheSerialDevicesOfAFolder) {
    TempFolder dev;
    // Plain empty files stand in for device nodes; "tty1x", the bare "ttyUSB" and "null" must be
    // left out, and the rest come back sorted by name.
    for (const char* name : {"ttyUSB0", "ttyS1", "ttyACM3", "rfcomm0", "tty1x", "ttyUSB", "null", "ttyAMA0"})
        dev.write(name, "");
    std::vector<std::string> found;
    for (const SerialDevice& d : serialDevicesIn(dev.path())) {
        // Strips the folder and its slash so only names are compared.
        found.push_back(d.path.substr(dev.path().size() + 1));
        // The files were created by the current user, so each one is reported accessible.
        EXPECT_TRUE(d.accessible) << d.path;
    }
    EXPECT_EQ(found, (std::vector<std::string>{"rfcomm0", "ttyACM3", "ttyAMA0", "ttyS1", "ttyUSB0"}));
    EXPECT_TRUE(serialDevicesIn(dev.path() + "/missing").empty());
}

TEST(LinkTranslation, StandardButtonsReadRussianAndAHostsTranslationIsKept) {
    // Counts translators parented to qApp, the way installQtTranslation is seen to add one.
    auto translators = [] { return qApp->findChildren<QTranslator*>().size(); };
    const auto before = translators();
    installQtTranslation();
    ASSERT_EQ(translators(), before + 1) << "no Qt translation found: install qt6-translations-l10n";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    // The '&' marking a keyboard shortcut is removed before comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), "Да");
    // Called again, as by the editor after its own: nothing more installed.
    installQtTranslation();
    EXPECT_EQ(translators(), before + 1);
    // Removes and deletes every translator so later tests see the untranslated texts, as the
    // English Cancel check confirms.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}
