// The main window driven as a person drives it: commands through its actions,
// the answers of the file dialog and the message boxes scripted.
#include <QAbstractItemModel>
#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>

#include "formats/writers.h"
#include "gui/grid_model.h"
#include "gui/main_window.h"
#include "gui/plan_view.h"
#include "gui/protocol_window.h"
#include "ostrel_version.h"

namespace {

const std::string kThreePickets = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";
const std::string kUnreadableGre = std::string(OSTREL_FIXTURES) + "/gre/unreadable_values.gre";
using Command = MainWindow::Command;

struct Shown {
    std::string title, text;
    ostrel::MsgIcon icon;
};

// Answers the open dialog with `path` and records every message box.
void script(MainWindow& form, const std::string& path, std::vector<Shown>& shown) {
    form.ui().openDialogHook = [path](const ostrel::FileDialogRequest& request) {
        ostrel::FileDialogResult r;
        r.accepted = true;
        r.path = path;
        r.filterIndex = 1;
        return r;
    };
    form.ui().messageBoxHook = [&shown](const std::string& title, const std::string& text,
                                        ostrel::MsgIcon icon, ostrel::MsgButtons) {
        shown.push_back({title, text, icon});
        return ostrel::MsgAnswer::Ok;
    };
}

// Answers the open dialog with `path`, the questions from `answers` in turn
// (Ok or Yes once they run out), the save dialog with `savePath` (cancelled
// when empty), and records every message box and save request.
struct Script {
    std::vector<Shown> shown;
    std::deque<ostrel::MsgAnswer> answers;
    std::string savePath;
    int saveFilterIndex = ostrel::saveFilterIndex(ostrel::FormatId::Gre3x);
    std::vector<ostrel::FileDialogRequest> saveRequests;
    std::string openPath;  // the open dialog's answer

    explicit Script(MainWindow& form, const std::string& path) : openPath(path) {
        form.ui().openDialogHook = [this](const ostrel::FileDialogRequest&) {
            ostrel::FileDialogResult r;
            r.accepted = true;
            r.path = openPath;
            r.filterIndex = 1;
            return r;
        };
        form.ui().messageBoxHook = [this](const std::string& title, const std::string& text,
                                          ostrel::MsgIcon icon, ostrel::MsgButtons buttons) {
            shown.push_back({title, text, icon});
            if (!answers.empty()) {
                auto a = answers.front();
                answers.pop_front();
                return a;
            }
            return buttons == ostrel::MsgButtons::Ok ? ostrel::MsgAnswer::Ok : ostrel::MsgAnswer::Yes;
        };
        form.ui().saveDialogHook = [this](const ostrel::FileDialogRequest& request) {
            saveRequests.push_back(request);
            ostrel::FileDialogResult r;
            r.accepted = !savePath.empty();
            r.path = savePath;
            r.filterIndex = saveFilterIndex;
            return r;
        };
    }
};

QByteArray fileBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A press and release of the left button in the middle of a list line.
void clickLine(QListView* list, int line) {
    QPoint at = list->visualRect(list->model()->index(line, 0)).center();
    QPoint global = list->viewport()->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &down);
    QApplication::sendEvent(list->viewport(), &up);
}

QString cell(const GridModel* model, int dataRow, int col) {
    return model->data(model->index(dataRow - 1, col)).toString();
}

void expectThreePickets(const MainWindow& form) {
    EXPECT_EQ(form.windowTitle(), "Ostrel -> three_pickets.gsi");
    EXPECT_EQ(form.statusPanelText(0), " Всего станций: 0");
    EXPECT_EQ(form.statusPanelText(1), " Измерений: 3");
    // A GSI file holds no coordinates: their counter is left as it was.
    EXPECT_EQ(form.statusPanelText(2), "");
    const GridModel* m = form.measurementModel();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Гориз.угол");
    EXPECT_EQ(cell(m, 1, 0), "1");
    EXPECT_EQ(cell(m, 1, 1), "101");
    EXPECT_EQ(cell(m, 1, 3), "123.45278");
    EXPECT_EQ(cell(m, 2, 4), "89.30000");
    EXPECT_EQ(cell(m, 2, 5), "54.321");
    EXPECT_EQ(cell(m, 3, 2), "лево");
    EXPECT_EQ(cell(m, 3, 8), "пикет");
}

}  // namespace

TEST(MainWindow, OpenCommandLoadsGsiIntoTheMeasurementGridAlone) {
    MainWindow form;
    std::vector<Shown> shown;
    script(form, kThreePickets, shown);
    ASSERT_FALSE(form.measurementModel()->flags(form.measurementModel()->index(0, 1)) &
                 Qt::ItemIsEnabled);

    form.openAction()->trigger();

    EXPECT_TRUE(shown.empty());
    expectThreePickets(form);
    EXPECT_TRUE(form.measurementModel()->flags(form.measurementModel()->index(0, 1)) &
                Qt::ItemIsEditable);
    // No coordinates: the measurement grid fills the work area alone.
    EXPECT_FALSE(form.pageControl()->isEnabled());
    EXPECT_FALSE(form.pageControl()->isVisibleTo(&form));
    EXPECT_TRUE(form.measurementView()->isVisibleTo(&form));
}

TEST(MainWindow, MissingFileShowsTheMessageAndKeepsTheData) {
    // The start-up load names a file that is not there.
    const std::string missing = std::string(OSTREL_FIXTURES) + "/gsi/no_such_file.gsi";
    MainWindow form({missing});
    std::vector<Shown> shown;
    script(form, kThreePickets, shown);
    form.openAction()->trigger();
    ASSERT_TRUE(shown.empty());

    form.show();
    QElapsedTimer waited;
    waited.start();
    // The message comes at once; the limit is for a busy machine.
    while (shown.empty() && waited.elapsed() < 30000) QApplication::processEvents();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Ошибка...");
    // The start-up name keeps the blank that joined the arguments.
    EXPECT_EQ(shown[0].text,
              " Файл [ " + missing + "  ] не найден или занят другой программой !\n" +
                  std::strerror(ENOENT));
    EXPECT_EQ(shown[0].icon, ostrel::MsgIcon::Error);
    expectThreePickets(form);
    form.close();
}

TEST(MainWindow, SaveAsWritesTheChosenFileAndSaveRepeatsIt) {
    MainWindow form;
    Script script(form, kThreePickets);
    form.openAction()->trigger();
    QAction* saveTool = form.toolAction(ostrel::TbSave);
    QAction* saveItem = form.menuAction(Command::Save);
    ASSERT_TRUE(saveTool && saveItem);
    EXPECT_FALSE(saveTool->isEnabled());
    EXPECT_FALSE(saveItem->isEnabled());
    EXPECT_TRUE(form.menuAction(Command::SaveAs)->isEnabled());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    script.savePath = dir.path().toStdString() + "/job.gre";
    script.saveFilterIndex = ostrel::saveFilterIndex(ostrel::FormatId::Gre3x);
    form.toolAction(ostrel::TbSaveAs)->trigger();

    ASSERT_EQ(script.saveRequests.size(), 1u);
    EXPECT_EQ(script.saveRequests[0].fileName, "three_pickets");
    EXPECT_EQ(nameFiltersFromFilterText(script.saveRequests[0].filter).size(),
              qsizetype(ostrel::writerTable(false).size()));
    EXPECT_TRUE(script.shown.empty());
    const QByteArray written = fileBytes(script.savePath);
    EXPECT_TRUE(written.startsWith(
        "110001+00000101 21.004+12345278 22.004+09012345 31..00+00123456 87..10+00001500\r\n"));
    EXPECT_EQ(form.windowTitle(), "Ostrel -> job.gre");
    EXPECT_TRUE(saveTool->isEnabled());
    EXPECT_TRUE(saveItem->isEnabled());
    // The third picket has no reflector height: the export protocol says so.
    ProtocolWindow* protocol = form.protocolWindow();
    EXPECT_TRUE(protocol->isVisible());
    EXPECT_EQ(protocol->windowTitle(), "Протокол экспорта");
    ASSERT_EQ(protocol->list()->model()->rowCount(), 2);
    EXPECT_EQ(protocol->list()->model()->index(0, 0).data().toString(), "№ п/п 3 - высота вешки");

    // "Save" writes the same file again, after asking to replace it.
    {
        QFile f(QString::fromStdString(script.savePath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("stale");
    }
    saveItem->trigger();
    ASSERT_EQ(script.saveRequests.size(), 1u);  // no dialog
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].title, "Сохранение");
    EXPECT_EQ(script.shown[0].text,
              "Файл " + script.savePath + " уже существует.\nЗаменить его?");
    EXPECT_EQ(fileBytes(script.savePath), written);
    EXPECT_TRUE(saveTool->isEnabled());
}

TEST(MainWindow, AClickOnAProtocolLineBringsItsCellIntoView) {
    MainWindow form;
    Script script(form, kUnreadableGre);
    form.show();
    QApplication::processEvents();
    form.openAction()->trigger();

    ProtocolWindow* protocol = form.protocolWindow();
    ASSERT_TRUE(protocol->isVisible());
    EXPECT_EQ(protocol->windowTitle(), "Протокол импорта");
    QListView* list = protocol->list();
    ASSERT_EQ(list->model()->rowCount(), 10);
    ASSERT_EQ(list->model()->index(7, 0).data().toString(), "№ п/п 3 - высота вешки");

    // Room for two of the six rows, so that row 3 can come to the top.
    GridView* view = form.measurementView();
    view->setFixedHeight(view->horizontalHeader()->height() + 2 * 18 + 2 * view->frameWidth());
    QApplication::processEvents();
    ASSERT_EQ(view->verticalScrollBar()->value(), 0);

    clickLine(list, 7);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form)) << "the keyboard goes on in the grid";
    EXPECT_EQ(form.focusWidget(), view);
    EXPECT_EQ(view->verticalScrollBar()->value(), 2);  // row 3 is the first row shown
    EXPECT_EQ(view->currentIndex(), form.measurementModel()->index(2, 6));
    EXPECT_EQ(form.editor().SelRow, 3);
    EXPECT_EQ(form.editor().SelCol, 6);

    // The count line names no row: the current cell stays.
    clickLine(list, 9);
    EXPECT_EQ(view->currentIndex(), form.measurementModel()->index(2, 6));

    // A maximized main window keeps the protocol window above it.
    form.showMaximized();
    EXPECT_TRUE(protocol->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.showNormal();
    EXPECT_FALSE(protocol->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(protocol->isVisible());
    form.editor().Modified = false;
    form.close();
}

TEST(MainWindow, ClosingWithUnsavedChangesAsksFirst) {
    struct Case {
        const char* what;
        ostrel::MsgAnswer answer;
        bool saveConfirmed;  // the person picks a file in the Save-as dialog
        bool closes;
    };
    const Case cases[] = {
        {"cancel", ostrel::MsgAnswer::Cancel, false, false},
        {"yes, then no file chosen", ostrel::MsgAnswer::Yes, false, false},
        {"yes, then a file chosen", ostrel::MsgAnswer::Yes, true, true},
        {"no", ostrel::MsgAnswer::No, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow form;
        Script script(form, kThreePickets);
        form.openAction()->trigger();
        // Stands for any change the person made since the load.
        form.editor().Modified = true;
        form.show();
        QApplication::processEvents();

        QTemporaryDir dir;
        if (c.saveConfirmed) script.savePath = dir.path().toStdString() + "/job.gre";
        script.answers = {c.answer};
        EXPECT_EQ(form.close(), c.closes);

        ASSERT_FALSE(script.shown.empty());
        EXPECT_EQ(script.shown[0].title, "Ostrel");
        EXPECT_EQ(script.shown[0].text, "Данные изменены, сохранить измерения ? ");
        EXPECT_EQ(script.shown[0].icon, ostrel::MsgIcon::Question);
        EXPECT_EQ(form.isVisible(), !c.closes);
        EXPECT_EQ(script.saveRequests.size(), c.answer == ostrel::MsgAnswer::Yes ? 1u : 0u);
        if (c.saveConfirmed) {
            EXPECT_FALSE(fileBytes(script.savePath).isEmpty());
        }
        EXPECT_FALSE(form.protocolWindow()->isVisible() && c.closes);
        form.editor().Modified = false;
    }
}

// Opening another file over unsaved changes asks the close's question first;
// Отмена keeps the job on screen, unsaved, and the chosen file is not read.
TEST(MainWindow, OpeningOverUnsavedChangesAsksAndCancelKeepsTheJob) {
    MainWindow form;
    Script script(form, kThreePickets);
    form.openAction()->trigger();
    form.editor().Modified = true;

    script.openPath = kUnreadableGre;
    script.answers = {ostrel::MsgAnswer::Cancel};
    form.openAction()->trigger();

    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].title, "Ostrel");
    EXPECT_EQ(script.shown[0].text, "Данные изменены, сохранить измерения ? ");
    EXPECT_EQ(script.shown[0].icon, ostrel::MsgIcon::Question);
    expectThreePickets(form);
    EXPECT_TRUE(form.editor().Modified);
    EXPECT_TRUE(script.saveRequests.empty());
    EXPECT_FALSE(form.protocolWindow()->isVisible());
    form.editor().Modified = false;
}

TEST(FileDialog, SaveDialogKeepsTheFilterIndexBothWaysAndAsksBeforeReplacing) {
    for (bool reduced : {false, true}) {
        ostrel::FileDialogRequest request;
        request.filter = ostrel::saveFilterText(reduced);
        request.defaultExt = ".gre";
        const int count = int(ostrel::writerTable(reduced).size());
        for (int index = 0; index <= count + 1; ++index) {
            SCOPED_TRACE(testing::Message() << "reduced " << reduced << ", index " << index);
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            request.filterIndex = index;
            setUpFileDialog(dialog, request, true);
            EXPECT_EQ(dialog.nameFilters().size(), count);
            EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(dialog.defaultSuffix(), "gre");
            // An index the list does not have leaves the dialog's own first choice.
            int expected = index >= 1 && index <= count ? index : 1;
            EXPECT_EQ(chosenFilterIndex(dialog, -1), expected);
        }
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        setUpFileDialog(dialog, request, true);
        dialog.selectNameFilter(dialog.nameFilters().last());
        EXPECT_EQ(chosenFilterIndex(dialog, -1), count);
    }
    // Patterns in Qt's form, once.
    QStringList normal = nameFiltersFromFilterText(ostrel::saveFilterText(false));
    EXPECT_EQ(normal[4], "Файл Trimble (формат M5) (*.dat *.txt)");
    EXPECT_EQ(normal[8], "Файл - экспорт в *.xls (*.xls)");
}

TEST(MainWindow, EachPageKeepsItsOwnButtonStates) {
    MainWindow form;
    Script script(form, std::string(OSTREL_FIXTURES) + "/sdr/every_record_kind.sdr");
    form.openAction()->trigger();
    ASSERT_TRUE(form.pageControl()->isEnabled());  // measurements and coordinates
    QTemporaryDir dir;
    script.savePath = dir.path().toStdString() + "/job.gre";
    form.toolAction(ostrel::TbSaveAs)->trigger();
    ASSERT_TRUE(form.protocolWindow()->isVisible());  // the export found unreadable cells
    QAction* save = form.toolAction(ostrel::TbSave);
    ASSERT_TRUE(save->isEnabled());

    // On the coordinate page a Save-as dialog is opened and cancelled: that
    // page's "Save" goes off, the measurement page's stays on.
    form.pageControl()->setCurrentIndex(1);
    ASSERT_TRUE(save->isEnabled());
    script.savePath.clear();
    form.toolAction(ostrel::TbSaveAs)->trigger();
    EXPECT_FALSE(save->isEnabled());

    form.pageControl()->setCurrentIndex(0);
    EXPECT_TRUE(save->isEnabled());
    form.pageControl()->setCurrentIndex(1);
    EXPECT_FALSE(save->isEnabled());

    // A protocol line brings the measurement page up with its own states.
    clickLine(form.protocolWindow()->list(), 1);
    EXPECT_EQ(form.pageControl()->currentIndex(), 0);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(form.measurementView()->currentIndex(), form.measurementModel()->index(3, 3));
}

TEST(MainWindow, TheLastJobsProtocolGoesAwayWhenANewFileLoads) {
    MainWindow form;
    Script script(form, kUnreadableGre);
    form.show();
    form.openAction()->trigger();
    ProtocolWindow* protocol = form.protocolWindow();
    ASSERT_TRUE(protocol->isVisible());
    EXPECT_FALSE(protocol->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(protocol->windowType(), Qt::Tool);

    // Seen from inside the load: the progress window comes up, the old
    // protocol is already gone.
    bool shownWhileLoading = true;
    auto starting = form.ui().progressStarting;
    form.ui().progressStarting = [&] {
        starting();
        shownWhileLoading = protocol->isVisible();
    };
    script.openPath = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";
    script.answers = {ostrel::MsgAnswer::No};  // drop the changes of the last job, if asked
    form.openAction()->trigger();
    EXPECT_FALSE(shownWhileLoading);
    EXPECT_FALSE(protocol->isVisible());
    EXPECT_EQ(form.editor().StringGrid.cell(1, 1), "101");
    form.editor().Modified = false;
    form.close();
}

TEST(MainWindow, UsualKeysRunTheirCommandsAndShowInTheMenus) {
    struct Key {
        Command command;
        QKeySequence key;
    };
    const Key keys[] = {
        {Command::Open, QKeySequence("Ctrl+O")},      {Command::Save, QKeySequence("Ctrl+S")},
        {Command::SaveAs, QKeySequence("Ctrl+Shift+S")}, {Command::Exit, QKeySequence("Ctrl+Q")},
        {Command::InsertRow, QKeySequence("Ins")},     {Command::DeleteRow, QKeySequence("Del")},
        {Command::Check, QKeySequence("F7")},          {Command::Help, QKeySequence("F1")},
        {Command::Plan, QKeySequence("F8")},
    };
    MainWindow form;
    for (const Key& k : keys)
        EXPECT_EQ(form.menuAction(k.command)->shortcut(), k.key) << k.key.toString().toStdString();

    Script script(form, std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    ostrel::TextGrid& grid = form.editor().StringGrid;
    ASSERT_EQ(grid.rowCount(), 4);
    const std::string second(grid.cell(1, 2));
    GridView* view = form.measurementView();
    view->setFocus();
    view->setCurrentIndex(form.measurementModel()->index(1, 1));
    // The offscreen platform need not give the window back its activation
    // after the progress window; the grid holds the keyboard as it would.
    form.editor().FocusedGrid = ostrel::GridFocus::Measurements;
    ASSERT_TRUE(form.menuAction(Command::DeleteRow)->isEnabled());
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(grid.rowCount(), 3) << "Delete removes the selected row";
    EXPECT_NE(grid.cell(1, 2), second);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(grid.rowCount(), 4) << "Insert adds a row before it";
    QTest::keyClick(view, Qt::Key_F7);
    EXPECT_EQ(form.editor().protocol.caption, "Проверка измерений");
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_TRUE(form.planDock()->isVisible()) << "F8 shows the plan";
    EXPECT_TRUE(form.menuAction(Command::Plan)->isChecked());
    QTest::keyClick(form.planView(), Qt::Key_F8);
    EXPECT_FALSE(form.planDock()->isVisible()) << "and hides it again";

    // Ctrl+Q goes through the close prompt: "Отмена" keeps the window.
    script.shown.clear();
    script.answers = {ostrel::MsgAnswer::Cancel};
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(form.isVisible());
    script.answers = {ostrel::MsgAnswer::No};
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

TEST(MainWindow, ADisabledToolButtonLooksDisabled) {
    MainWindow form;
    QAction* renumber = form.toolAction(ostrel::TbRenumber);
    ASSERT_FALSE(renumber->isEnabled());  // nothing loaded
    for (int tool = 0; tool < ostrel::TbCount; ++tool) {
        const QIcon icon = form.toolAction(tool)->icon();
        auto coverage = [&icon](QIcon::Mode mode) {
            QImage image = icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
            long long alpha = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) alpha += qAlpha(image.pixel(x, y));
            return alpha;
        };
        // Faint: well under half of the enabled picture's ink.
        EXPECT_LT(coverage(QIcon::Disabled) * 2, coverage(QIcon::Normal)) << tool;
    }
}

TEST(MainWindow, TheAboutBoxShowsTheVersionEveryProgramAnswers) {
    MainWindow form;
    QString text = "no about box";
    QTimer::singleShot(50, [&text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->close();
        }
    });
    form.menuAction(MainWindow::Command::About)->trigger();
    EXPECT_TRUE(text.contains(QString("Версия ") + OSTREL_VERSION)) << text.toStdString();
}
