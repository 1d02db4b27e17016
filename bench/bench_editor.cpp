// bench_editor [ROWS] [REPEATS]: the editor's main window with a job of ROWS
// measurement rows (1,000,000 unless told), driven as a person drives it:
// keys and clicks on the grid, the grid's menu, the tool bar and the mask
// menu. Each operation is timed from the input to the end of the repaint it
// caused (the posted paint events are run before the clock stops) and
// repeated REPEATS times (5 unless told); the table shows the fastest and the
// median time and how many times the grid was painted.
//
// Runs without a display (offscreen) unless QT_QPA_PLATFORM says otherwise.
// Settings go to a temporary folder, never the person's own.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "gui/grid_model.h"
#include "gui/main_window.h"
#include "gui/protocol_window.h"
#include "gsi_generator.h"

namespace {

using namespace ostrel;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Runs what the input left pending: posted events, zero timers, the paint
// events and the flush of the window to the screen.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// CPU time of this thread: on a shared machine the wall time also counts
// the waits for a core.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Row {
    std::string name;
    std::vector<double> ms;
    std::vector<double> cpuMs;
    int paints = 0;
};

class Bench {
public:
    Bench(MainWindow& form, int repeats) : m_form(form), m_repeats(repeats) {
        m_form.measurementView()->viewport()->installEventFilter(&m_counter);
    }

    // `prepare` runs untimed before each repeat, `op` is timed with the
    // repaint it causes.
    void measure(const std::string& name, const std::function<void()>& prepare,
                 const std::function<void()>& op) {
        Row row{name, {}, {}, 0};
        for (int i = 0; i < m_repeats; ++i) {
            if (prepare) prepare();
            settle();
            m_counter.paints = 0;
            QElapsedTimer t;
            double cpu = threadCpuMs();
            t.start();
            op();
            settle();
            row.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            row.cpuMs.push_back(threadCpuMs() - cpu);
            row.paints = std::max(row.paints, m_counter.paints);
        }
        m_rows.push_back(row);
        std::fprintf(stderr, "%s: done\n", name.c_str());
    }

    void print(long long rows) const {
        std::printf("Editor window, %lld measurement rows, %d repeats (ms, input to repaint)\n\n",
                    rows, m_repeats);
        std::printf("| Operation | wall, fastest | wall, median | CPU, median | paints |\n");
        std::printf("|---|---|---|---|---|\n");
        for (const Row& r : m_rows) {
            std::printf("| %s | %.1f | %.1f | %.1f | %d |\n", r.name.c_str(),
                        *std::min_element(r.ms.begin(), r.ms.end()), median(r.ms),
                        median(r.cpuMs), r.paints);
        }
    }

private:
    MainWindow& m_form;
    int m_repeats;
    PaintCounter m_counter;
    std::vector<Row> m_rows;
};

QAction* actionWithText(MainWindow& form, const std::string& text) {
    QString wanted = QString::fromStdString(text);
    for (QAction* a : form.findChildren<QAction*>())
        if (a->text() == wanted) return a;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("OSTREL_NO_MIME_UPDATE", "1");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/config");

    long long rows = 1'000'000;
    int repeats = 5;
    if (argc > 1) {
        auto n = parseInt(argv[1]);
        if (!n || *n < 100) {
            std::fprintf(stderr, "usage: bench_editor [ROWS >= 100] [REPEATS]\n");
            return 2;
        }
        rows = *n;
    }
    if (argc > 2) {
        auto n = parseInt(argv[2]);
        if (!n || *n < 1) {
            std::fprintf(stderr, "usage: bench_editor [ROWS >= 100] [REPEATS]\n");
            return 2;
        }
        repeats = int(*n);
    }

    QApplication app(argc, argv);
    std::string file = (home.path() + "/job.gsi").toStdString();
    if (!bench::writeGsi8File(file, rows)) {
        std::perror(file.c_str());
        return 1;
    }

    MainWindow form;
    form.resize(1000, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    settle();
    form.ui().openDialogHook = [file](const FileDialogRequest&) {
        FileDialogResult r;
        r.accepted = true;
        r.path = file;
        r.filterIndex = 1;
        return r;
    };
    form.ui().messageBoxHook = [](const std::string&, const std::string&, MsgIcon,
                                  MsgButtons buttons) {
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    };

    Editor& ed = form.editor();
    GridView* view = form.measurementView();
    GridModel* model = form.measurementModel();

    QElapsedTimer loadTimer;
    loadTimer.start();
    form.openWithDialog();
    settle();
    double loadMs = double(loadTimer.nsecsElapsed()) / 1e6;
    if (ed.StringGrid.rowCount() - 1 != rows) {
        std::fprintf(stderr, "the job has %d rows, not %lld\n", ed.StringGrid.rowCount() - 1, rows);
        return 1;
    }
    // A GSI job has no station rows; a station every 20 rows gives the
    // station list and the station index the size a real job of this many
    // rows would give them.
    for (int r = 1; r < ed.StringGrid.rowCount(); r += 20) ed.StringGrid.setCell(ColStatus, r, kStation);
    ed.Stations();
    form.refresh();
    settle();
    Bench b(form, repeats);

    const int middle = int(rows / 2);
    auto currentAt = [&](int col, int row) {
        view->setCurrentIndex(model->index(GridModel::modelRow(row), col));
    };
    auto key = [&](int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view, Qt::Key(k), mods); };

    b.measure("scroll down a page (Page Down)", [&] { currentAt(ColPoint, middle); },
              [&] { key(Qt::Key_PageDown); });
    b.measure("jump to the end (Ctrl+End)", [&] { currentAt(ColPoint, 1); view->scrollToTop(); },
              [&] { key(Qt::Key_End, Qt::ControlModifier); });
    b.measure("jump to the start (Ctrl+Home)", [&] { key(Qt::Key_End, Qt::ControlModifier); },
              [&] { key(Qt::Key_Home, Qt::ControlModifier); });
    b.measure("wheel step", [&] { currentAt(ColPoint, middle); },
              [&] {
                  QPoint at = view->viewport()->rect().center();
                  QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, {0, -120},
                                    Qt::NoButton, {}, Qt::NoScrollPhase, false);
                  QApplication::sendEvent(view->viewport(), &wheel);
              });
    int clickRow = 0;
    b.measure("select a cell (mouse click)",
              [&] {
                  currentAt(ColHz, middle);
                  view->scrollTo(model->index(GridModel::modelRow(middle), ColHz),
                                 QAbstractItemView::PositionAtTop);
                  clickRow = middle + 5 + (clickRow % 3);
              },
              [&] {
                  QRect cell = view->visualRect(model->index(GridModel::modelRow(clickRow), ColHz));
                  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
              });
    b.measure("type a value (key, text, Enter)", [&] { currentAt(ColReflector, middle); },
              [&] {
                  key(Qt::Key_1);
                  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
                  if (!editor) return;
                  QTest::keyClicks(editor, ".75");
                  QTest::keyClick(editor, Qt::Key_Return);
              });
    if (ed.StringGrid.cell(ColReflector, middle) != "1.75")
        std::fprintf(stderr, "typing did not reach the grid\n");

    QAction* deleteRow = form.popupAction(false, MainWindow::PopupItem::Delete);
    QAction* restoreRow = form.popupAction(false, MainWindow::PopupItem::Restore);
    // A delete is timed with the restore untimed before the next one, and
    // the other way round, so the grid keeps its rows.
    auto deleteAndRestore = [&](const std::string& when) {
        b.measure("delete a row" + when,
                  [&] {
                      if (!ed.SurBuffer.empty()) restoreRow->trigger();
                      currentAt(ColPoint, middle);
                  },
                  [&] { deleteRow->trigger(); });
        b.measure("restore the row" + when,
                  [&] {
                      if (ed.SurBuffer.empty()) {
                          currentAt(ColPoint, middle);
                          deleteRow->trigger();
                      }
                  },
                  [&] { restoreRow->trigger(); });
    };
    deleteAndRestore("");
    if (ed.StringGrid.rowCount() - 1 != rows) std::fprintf(stderr, "rows lost by delete/restore\n");

    QAction* check = form.toolAction(TbCheck);
    b.measure("check (\"Проверка измерений\")", nullptr, [&] { check->trigger(); });
    std::fprintf(stderr, "check: %zu protocol lines\n", ed.protocol.lines.size());
    deleteAndRestore(", protocol window shown");
    form.protocolWindow()->close();
    settle();

    b.measure("reduced view and back (zenith, two switches)", nullptr, [&] {
        actionWithText(form, ed.commands.reducedZenithCaption)->trigger();
        settle();
        actionWithText(form, ed.commands.reducedZenithCaption)->trigger();
    });
    b.measure("to the reduced view (zenith)", [&] {
        if (ed.ReducedView) actionWithText(form, ed.commands.reducedZenithCaption)->trigger();
    }, [&] { actionWithText(form, ed.commands.reducedZenithCaption)->trigger(); });
    b.measure("back to the normal view (zenith)", [&] {
        if (!ed.ReducedView) actionWithText(form, ed.commands.reducedZenithCaption)->trigger();
    }, [&] { actionWithText(form, ed.commands.reducedZenithCaption)->trigger(); });

    // BENCH_EDITOR_SHOT=file.png keeps a picture of the window as measured.
    if (!qEnvironmentVariableIsEmpty("BENCH_EDITOR_SHOT"))
        form.grab().save(qEnvironmentVariable("BENCH_EDITOR_SHOT"));
    std::printf("Load of %lld GSI lines through the open command: %.0f ms\n\n", rows, loadMs);
    b.print(rows);
    ed.Modified = false;
    form.close();
    return 0;
}
