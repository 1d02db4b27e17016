#include "Ugsi2gre.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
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
#include <algorithm>
#include <iterator>
#include <span>

#include "Uerror.h"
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

using Command = TMainForm::Command;

// The commands of the window in one table. A command with a tool index gets
// a button (enabled by the core's toolEnabled at that index), one with a
// caption gets a menu item (enabled by menuEnabled, always when that is null).
struct CommandEntry {
    Command id;
    const char* name;  // object names: name + "Tool", name + "Menu"
    int tool;          // index on the tool bar, -1 for a menu item only
    const char* hint;  // the button's hint
    const char* caption;
    QStyle::StandardPixmap icon;  // SP_CustomBase: none
    void (TMainForm::*handler)();
    bool (*menuEnabled)(const CommandStates&);
};

const CommandEntry kCommands[] = {
    {Command::Open, "Open", TbOpen, "Открыть файл", "Открыть файл", QStyle::SP_DialogOpenButton,
     &TMainForm::OpenButtonClick, nullptr},
    {Command::SaveAs, "SaveAs", TbSaveAs, "Сохранить как...", "Сохранить файл как...",
     QStyle::SP_DialogSaveButton, &TMainForm::SaveAsButtonClick,
     [](const CommandStates& c) { return c.menuSaveAs; }},
    {Command::Save, "Save", TbSave, "Сохранить", "Сохранить файл", QStyle::SP_DriveFDIcon,
     &TMainForm::Save_N11Click, [](const CommandStates& c) { return c.menuSave; }},
    {Command::Exit, "Exit", -1, nullptr, "Выход", QStyle::SP_CustomBase, &TMainForm::ExitClick,
     nullptr},
};

// A separator in a menu's item list.
constexpr Command kSeparator = Command::Count;

const Command kFileMenu[] = {Command::Open, kSeparator, Command::Save, Command::SaveAs,
                             kSeparator, Command::Exit};
const Command kEditorMenu[] = {Command::StationList};

struct MenuEntry {
    const char* title;
    std::span<const Command> items;
};
const MenuEntry kMenus[] = {{"Файл", kFileMenu}, {"Редактор", kEditorMenu}};

// The tool bar groups its buttons; a separator follows each of these.
constexpr int kGroupEnds[] = {TbSave, TbDeleteRows, TbCodes, TbMask, TbStationList};

// CheckButtons: the tool bar keeps one set of button states per page. The
// page being left remembers what its buttons show now; the page shown gets
// its remembered states back.
void CheckButtons(CommandStates& c, int from, int to) {
    if (from == to) return;
    (from == 0 ? c.measurementPageTools : c.coordPageTools) = c.toolEnabled;
    c.toolEnabled = to == 0 ? c.measurementPageTools : c.coordPageTools;
}

}  // namespace

TMainForm::TMainForm(std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent),
      m_args(std::move(args)),
      m_progress(new TProcessForm(this)),
      m_ui(this, m_progress),
      m_editor(m_ui),
      m_errorForm(std::make_unique<TErrorForm>(m_editor.protocol)) {
    setObjectName("MainForm");
    // Number texts always use "."; the window never formats numbers by locale.
    QLocale::setDefault(QLocale::c());
    m_editor.InitialDir = pathToNative(QDir::currentPath());

    // The protocol window is a window of its own; it must not keep the
    // program running once the main window has closed.
    m_errorForm->setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_errorForm.get(), &TErrorForm::lineClicked, this, &TMainForm::ListBoxErrClick);

    createActions();
    createMenus();
    createToolBar();
    createWorkArea();
    createStatusLine();
    setGeometry(kLeft, kTop, kWidth, kHeight);
    refresh();
}

TMainForm::~TMainForm() = default;

void TMainForm::createActions() {
    for (const CommandEntry& e : kCommands) {
        QIcon icon = e.icon == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(e.icon);
        if (e.tool >= 0) {
            auto* tool = new QAction(icon, e.hint, this);
            tool->setObjectName(QString(e.name) + "Tool");
            tool->setToolTip(e.hint);
            tool->setStatusTip(e.hint);
            connect(tool, &QAction::triggered, this, e.handler);
            m_toolActions[size_t(e.tool)] = tool;
        }
        if (e.caption) {
            auto* item = new QAction(icon, e.caption, this);
            item->setObjectName(QString(e.name) + "Menu");
            connect(item, &QAction::triggered, this, e.handler);
            m_menuActions[size_t(e.id)] = item;
        }
    }

    // One check item serves the menu and the toggle button.
    m_stationListAction = new QAction(style()->standardIcon(QStyle::SP_FileDialogListView),
                                      "Список станций", this);
    m_stationListAction->setObjectName("StationListAction");
    m_stationListAction->setCheckable(true);
    m_stationListAction->setChecked(true);
    m_stationListAction->setToolTip("Показать/спрятать список станций");
    m_stationListAction->setStatusTip("Показать/спрятать список станций");
    connect(m_stationListAction, &QAction::toggled, this, &TMainForm::N28Click);
    m_menuActions[size_t(Command::StationList)] = m_stationListAction;
    m_toolActions[TbStationList] = m_stationListAction;
}

void TMainForm::createMenus() {
    for (const MenuEntry& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(m.title);
        for (Command id : m.items) {
            if (id == kSeparator)
                menu->addSeparator();
            else if (QAction* item = m_menuActions[size_t(id)])
                menu->addAction(item);
        }
    }
}

QAction* TMainForm::toolAction(int index) const {
    if (index < 0 || index >= TbCount) return nullptr;
    return m_toolActions[size_t(index)];
}

void TMainForm::createToolBar() {
    m_toolBar = addToolBar("Панель инструментов");
    QToolBar* bar = m_toolBar;
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The buttons in the order of their indexes; a group of buttons not
    // there yet leaves no empty separator behind.
    bool sinceSeparator = false;
    for (int i = 0; i < TbCount; ++i) {
        if (QAction* tool = m_toolActions[size_t(i)]) {
            bar->addAction(tool);
            // A hint shows only while its button is enabled.
            if (QWidget* button = bar->widgetForAction(tool)) button->installEventFilter(this);
            sinceSeparator = true;
        }
        if (sinceSeparator && std::find(std::begin(kGroupEnds), std::end(kGroupEnds), i) !=
                                  std::end(kGroupEnds)) {
            bar->addSeparator();
            sinceSeparator = false;
        }
    }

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
        if (!m_rendering) PageControlChange(page);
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
void TMainForm::run(F&& call, Touches touches) {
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
        // Reloading the list puts it back to its first line, so only after
        // the commands that may have changed it.
        if (touches == Touches::Protocol) m_errorForm->refresh();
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

    renderCommands();
    m_rendering = false;
}

void TMainForm::renderCommands() {
    const CommandStates& c = m_editor.commands;
    for (int i = 0; i < TbCount; ++i)
        if (QAction* tool = m_toolActions[size_t(i)]) tool->setEnabled(c.toolEnabled[size_t(i)]);
    for (const CommandEntry& e : kCommands)
        if (QAction* item = m_menuActions[size_t(e.id)])
            item->setEnabled(e.menuEnabled ? e.menuEnabled(c) : true);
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
    run([this] { m_editor.OpenButtonClick(); }, Touches::Protocol);
}

void TMainForm::SaveAsButtonClick() {
    run([this] { m_editor.SaveAsButtonClick(); }, Touches::Protocol);
}

void TMainForm::Save_N11Click() {
    run([this] { m_editor.Save_N11Click(); }, Touches::Protocol);
}

void TMainForm::ExitClick() { close(); }

void TMainForm::N28Click(bool shown) { m_stationPanel->setVisible(shown); }

void TMainForm::ListBoxClick(int index) {
    if (index < 0) return;
    run([this, index] {
        int from = m_editor.ActivePage;
        m_editor.ListBoxClick(index);
        CheckButtons(m_editor.commands, from, m_editor.ActivePage);
    });
    m_stringView->setFocus();
}

void TMainForm::ListBoxErrClick(int index) {
    // The measurement page comes up with its own button states, as when
    // the person switches to it. The focus stays in the protocol window, so
    // the arrow keys go on through its lines.
    run([this, index] {
        int from = m_editor.ActivePage;
        m_editor.ListBoxErrClick(index);
        CheckButtons(m_editor.commands, from, m_editor.ActivePage);
    });
}

void TMainForm::PageControlChange(int page) {
    run([this, page] {
        int from = m_editor.ActivePage;
        m_editor.ActivePage = page;
        CheckButtons(m_editor.commands, from, page);
    });
}

void TMainForm::FormShow() {
    run([this] { m_editor.startUp(m_args); }, Touches::Protocol);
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
    // Unsaved changes: save, drop or stay. A save that did not happen
    // keeps the window open.
    bool mayClose = false;
    run([this, &mayClose] { mayClose = m_editor.FormCloseQuery(); }, Touches::Protocol);
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_progress->hide();
    m_errorForm->hide();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keepProtocolOnTop();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keepProtocolOnTop();
}

void TMainForm::keepProtocolOnTop() {
    // A maximized main window would cover the protocol window otherwise.
    if (m_errorForm && isVisible()) m_errorForm->setMainWindowMaximized(isMaximized());
}

bool TMainForm::event(QEvent* event) {
    // Hints go to the last status panel; the counters stay in view.
    if (event->type() == QEvent::StatusTip) {
        m_panels[kHintPanel]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The tool-bar buttons: a disabled button shows no hint, neither as a
    // tool tip nor in the status line.
    bool hint = event->type() == QEvent::ToolTip ||
                (event->type() == QEvent::StatusTip &&
                 !static_cast<QStatusTipEvent*>(event)->tip().isEmpty());
    if (hint) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && !widget->isEnabled()) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
