#include "Ugsi2gre.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "Uprogr.h"
#include "gridmodel.h"

using namespace ostrel;

namespace {

// Designed bounds of the main window.
constexpr int kLeft = 186, kTop = 104, kWidth = 760, kHeight = 600;
constexpr int kStationPanelWidth = 110;
// Status-line panels: station, measurement and coordinate counters, job
// name, the deleted-rows gauge, and the long hint text.
constexpr int kPanelWidths[6] = {120, 120, 120, 120, 60, 50};
constexpr int kHintPanel = 5;

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TMainForm::TMainForm(std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent),
      m_args(std::move(args)),
      m_progress(new TProcessForm(this)),
      m_ui(this, m_progress),
      m_editor(m_ui) {
    setObjectName("MainForm");
    // Number texts always use "."; the window never formats numbers by locale.
    QLocale::setDefault(QLocale::c());
    m_editor.InitialDir = pathToNative(QDir::currentPath());

    createActions();
    createToolBar();
    createWorkArea();
    createStatusLine();
    setGeometry(kLeft, kTop, kWidth, kHeight);
    refresh();
}

TMainForm::~TMainForm() = default;

void TMainForm::createActions() {
    m_openAction = new QAction(style()->standardIcon(QStyle::SP_DialogOpenButton), "Открыть файл", this);
    m_openAction->setObjectName("OpenAction");
    m_openAction->setToolTip("Открыть файл");
    m_openAction->setStatusTip("Открыть файл");
    connect(m_openAction, &QAction::triggered, this, &TMainForm::OpenButtonClick);

    m_exitAction = new QAction("Выход", this);
    m_exitAction->setObjectName("ExitAction");
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);

    m_stationListAction = new QAction(style()->standardIcon(QStyle::SP_FileDialogListView),
                                      "Список станций", this);
    m_stationListAction->setObjectName("StationListAction");
    m_stationListAction->setCheckable(true);
    m_stationListAction->setChecked(true);
    m_stationListAction->setToolTip("Показать/спрятать список станций");
    m_stationListAction->setStatusTip("Показать/спрятать список станций");
    connect(m_stationListAction, &QAction::toggled, this, &TMainForm::N28Click);

    QMenu* file = menuBar()->addMenu("Файл");
    file->addAction(m_openAction);
    file->addSeparator();
    file->addAction(m_exitAction);
    QMenu* editorMenu = menuBar()->addMenu("Редактор");
    editorMenu->addAction(m_stationListAction);
}

void TMainForm::createToolBar() {
    QToolBar* bar = addToolBar("Панель инструментов");
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addAction(m_openAction);
    bar->addSeparator();
    bar->addAction(m_stationListAction);
    bar->addSeparator();

    auto* panel = new QWidget(bar);
    panel->setToolTip("Название инструмента");
    panel->setStatusTip("Название инструмента");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(new QLabel("Инструмент:", panel));
    m_instrumentName = new QLabel(panel);
    m_instrumentName->setObjectName("InstrumentName");
    m_instrumentName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_instrumentName->setMinimumWidth(140);
    row->addWidget(m_instrumentName);
    bar->addWidget(panel);
}

void TMainForm::createWorkArea() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_stationPanel = new QWidget(splitter);
    m_stationPanel->setObjectName("StationPanel");
    auto* stationLayout = new QVBoxLayout(m_stationPanel);
    stationLayout->setContentsMargins(0, 0, 0, 0);
    stationLayout->setSpacing(2);
    auto* title = new QLabel("Список станций", m_stationPanel);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    stationLayout->addWidget(title);
    m_stationList = new QListView(m_stationPanel);
    m_stationList->setObjectName("StationList");
    m_stationList->setUniformItemSizes(true);
    m_stationList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stationModel = new QStringListModel(this);
    m_stationList->setModel(m_stationModel);
    connect(m_stationList, &QListView::clicked, this,
            [this](const QModelIndex& index) { ListBoxClick(index.row()); });
    stationLayout->addWidget(m_stationList);

    auto* work = new QWidget(splitter);
    m_workLayout = new QVBoxLayout(work);
    m_workLayout->setContentsMargins(0, 0, 0, 0);

    m_stringModel = new GridModel(m_editor.StringGrid, {ColFace, ColStatus}, this);
    m_coordModel = new GridModel(m_editor.CoordGrid, {4, 6}, this);  // the two status columns
    m_stringView = new GridView(work);
    m_stringView->setObjectName("StringGrid");
    m_stringView->setItemDelegate(new GridDelegate(GridDelegate::Kind::Measurements, m_stringView));
    m_stringView->setSampleTexts({"", "ST0000", "право", "000.00000", "000.00000", "0000.000",
                                  "0.000", "0.000", "ориентир", "-"});
    m_stringView->setGridModel(m_stringModel);
    connect(m_stringView, &GridView::cellSelected, this, [this](int col, int row) {
        m_editor.SelCol = col;
        m_editor.SelRow = row;
    });

    m_pages = new QTabWidget(work);
    m_pages->setObjectName("PageControl");
    auto* measurementPage = new QWidget;
    m_measurementPageLayout = new QVBoxLayout(measurementPage);
    m_measurementPageLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(measurementPage, "Измерения");
    m_coordView = new GridView;
    m_coordView->setObjectName("CoordGrid");
    m_coordView->setItemDelegate(new GridDelegate(GridDelegate::Kind::Coordinates, m_coordView));
    m_coordView->setSampleTexts({"", "ST0000", "0000000.000", "0000000.000", "рабочий",
                                 "0000.000", "рабочий", "-"});
    m_coordView->setGridModel(m_coordModel);
    connect(m_coordView, &GridView::cellSelected, this, [this](int col, int row) {
        m_editor.CoordSelCol = col;
        m_editor.CoordSelRow = row;
    });
    m_pages->addTab(m_coordView, "Координаты");
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_rendering) m_editor.ActivePage = page;
    });

    m_workLayout->addWidget(m_stringView);
    m_workLayout->addWidget(m_pages);
    m_pages->hide();
    m_pages->setEnabled(false);

    splitter->addWidget(m_stationPanel);
    splitter->addWidget(work);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kStationPanelWidth, kWidth - kStationPanelWidth});
    setCentralWidget(splitter);
}

void TMainForm::createStatusLine() {
    QStatusBar* line = statusBar();
    line->setObjectName("StatusLine");
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(line);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A panel grows past its width rather than cut its text
        // (" Измерений: 1000000" in a wide font).
        panel->setMinimumWidth(kPanelWidths[i]);
        panel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        line->addWidget(panel, i == kHintPanel ? 1 : 0);
        m_panels[i] = panel;
    }
}

QString TMainForm::statusPanelText(int panel) const {
    if (panel < 0 || panel >= 6) return {};
    return m_panels[panel]->text();
}

template <class F>
void TMainForm::run(F&& call) {
    // Loads let paint events through; a command must not start inside another.
    if (m_running) return;
    m_running = true;
    try {
        call();
    } catch (const std::exception& e) {
        m_ui.messageBox("Ошибка...", e.what(), MsgIcon::Error, MsgButtons::Ok);
    } catch (...) {
        m_ui.messageBox("Ошибка...", "Неизвестная ошибка", MsgIcon::Error, MsgButtons::Ok);
    }
    m_running = false;
    try {
        refresh();
    } catch (...) {
    }
}

void TMainForm::refresh() {
    m_rendering = true;
    setWindowTitle(qs(m_editor.Caption));
    layoutPages();
    m_stringView->refresh();
    m_coordView->refresh();

    m_panels[0]->setText(qs(m_editor.StationCounter));
    m_panels[1]->setText(qs(m_editor.MeasurementCounter));
    m_panels[2]->setText(qs(m_editor.CoordCounter));
    m_panels[3]->setText(qs(m_editor.JobName));
    m_instrumentName->setText(qs(m_editor.InstrumentName));
    renderStationList();

    const CommandStates& c = m_editor.commands;
    m_openAction->setEnabled(c.toolEnabled[TbOpen]);
    m_stationListAction->setEnabled(c.toolEnabled[TbStationList]);
    m_rendering = false;
}

void TMainForm::layoutPages() {
    bool pages = m_editor.PageControlEnabled;
    if (pages != m_pagesShown) {
        // One measurement view: it moves between the work area and page 0.
        if (pages) {
            m_measurementPageLayout->addWidget(m_stringView);
            m_pages->show();
        } else {
            m_pages->hide();
            m_workLayout->insertWidget(0, m_stringView);
        }
        m_stringView->show();
        m_pagesShown = pages;
    }
    m_pages->setEnabled(pages);
    m_pages->setCurrentIndex(pages ? m_editor.ActivePage : 0);
}

void TMainForm::renderStationList() {
    if (m_shownStations != m_editor.StationList) {
        m_shownStations = m_editor.StationList;
        QStringList names;
        names.reserve(qsizetype(m_shownStations.size()));
        for (const auto& s : m_shownStations) names << qs(s);
        m_stationModel->setStringList(names);
    }
    m_stationList->setEnabled(m_editor.StationListEnabled);
    // The core names a selection only after a station was renamed; otherwise
    // the list keeps the one the person clicked.
    int selected = m_editor.StationListSelected;
    if (selected >= 0 && selected < m_stationModel->rowCount())
        m_stationList->setCurrentIndex(m_stationModel->index(selected));
}

void TMainForm::OpenButtonClick() {
    run([this] { m_editor.OpenButtonClick(); });
}

void TMainForm::N28Click(bool shown) { m_stationPanel->setVisible(shown); }

void TMainForm::ListBoxClick(int index) {
    if (index < 0) return;
    run([this, index] { m_editor.ListBoxClick(index); });
    m_stringView->setFocus();
}

void TMainForm::FormShow() {
    run([this] { m_editor.startUp(m_args); });
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Load after the window has appeared, so the person sees it while the
    // progress window counts.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A running load lets window-system messages through; closing in the
    // middle of it would leave the data half read.
    if (m_running) {
        event->ignore();
        return;
    }
    m_progress->hide();
    event->accept();
}

bool TMainForm::event(QEvent* event) {
    // Hints go to the last status panel; the counters stay in view.
    if (event->type() == QEvent::StatusTip) {
        m_panels[kHintPanel]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
