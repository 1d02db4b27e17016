#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "edit/check.h"
#include "edit/computed_points.h"
#include "edit/corrections.h"
#include "edit/interaction.h"
#include "edit/linkcall.h"
#include "edit/reduced.h"
#include "edit/rowops.h"
#include "gui/desktop.h"
#include "gui/grid_model.h"
#include "gui/help_window.h"
#include "gui/link_loader.h"
#include "gui/plan_view.h"
#include "gui/progress_window.h"
#include "gui/protocol_window.h"
#include "gui/settings_store.h"
#include "ostrel_version.h"

using namespace ostrel;

namespace {

constexpr int kStationPanelWidth = 110;
// Status-line panels: station, measurement and coordinate counters, job
// name, the deleted-rows gauge, and the long hint text.
constexpr int kPanelWidths[6] = {120, 120, 120, 120, 60, 50};
constexpr int kGaugePanel = 4;
constexpr int kHintPanel = 5;
// The plan dock's first width beside the grids.
constexpr int kPlanWidth = 380;
// Context number of the help page's start topic.
constexpr int kHelpContext = 1000;

QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

QColor toQColor(std::uint32_t c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

using Command = MainWindow::Command;

// The tool bar: index, hint, icon from the desktop theme with a standard
// picture where the theme has none.
struct ToolEntry {
    int index;
    const char* name;
    const char* hint;
    const char* themeIcon;
    QStyle::StandardPixmap fallback;
};

const ToolEntry kTools[] = {
    {TbLink, "Link", "Обмен данными с прибором...", "network-transmit-receive", QStyle::SP_DriveNetIcon},
    {TbOpen, "Open", "Открыть файл", "document-open", QStyle::SP_DialogOpenButton},
    {TbSaveAs, "SaveAs", "Сохранить как...", "document-save-as", QStyle::SP_DialogSaveButton},
    {TbSave, "Save", "Сохранить", "document-save", QStyle::SP_DriveFDIcon},
    {TbInsertRow, "InsertRow", "Вставить строку", "list-add", QStyle::SP_FileDialogNewFolder},
    {TbDeleteRow, "DeleteRow", "Удалить строку", "list-remove", QStyle::SP_DialogDiscardButton},
    {TbRestoreRow, "RestoreRow", "Вернуть удалённую строку", "edit-undo", QStyle::SP_ArrowBack},
    {TbDeleteRows, "DeleteRows", "Удалить строки", "edit-cut", QStyle::SP_TrashIcon},
    {TbRenumber, "Renumber", "Изменение номерации пикетов", "format-list-ordered",
     QStyle::SP_FileDialogDetailedView},
    {TbTurnAngles, "TurnAngles", "Изменение горизонтальных углов", "object-rotate-right",
     QStyle::SP_BrowserReload},
    {TbDistances, "Distances", "Изменение расстояний (постоянной призмы)", "zoom-fit-best",
     QStyle::SP_ArrowRight},
    {TbReflector, "Reflector", "Изменение высоты вешки", "go-up", QStyle::SP_ArrowUp},
    {TbCodes, "Codes", "Изменение кодов", "insert-text", QStyle::SP_FileDialogInfoView},
    {TbCheck, "Check", "Проверка измерений", "tools-check-spelling", QStyle::SP_DialogApplyButton},
    {TbMask, "Mask", "Изменить маску измерений", "view-filter", QStyle::SP_FileDialogContentsView},
    {TbStationList, "StationList", "Показать/спрятать список станций", "view-list-tree",
     QStyle::SP_FileDialogListView},
};

// An icon whose disabled state is unmistakable: grey and faint. Some theme
// pictures are grey already, so the generated disabled look alone would
// leave them looking usable.
QIcon withDisabledLook(const QIcon& icon) {
    QIcon out;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32)};
    for (const QSize& size : sizes) {
        QPixmap normal = icon.pixmap(size);
        out.addPixmap(normal, QIcon::Normal);
        QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                int v = qGray(line[x]);
                line[x] = qRgba(v, v, v, qAlpha(line[x]) * 35 / 100);
            }
        }
        out.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    }
    return out;
}

// The tool bar groups its buttons; a separator follows each of these.
constexpr int kGroupEnds[] = {TbLink, TbSave, TbDeleteRows, TbCodes, TbMask, TbStationList};


}  // namespace

MainWindow::MainWindow(std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent),
      m_args(std::move(args)),
      m_progress(new ProgressWindow(this)),
      m_ui(this, m_progress),
      m_editor(m_ui),
      m_settings(std::make_unique<IniSettingsStore>()),
      m_protocolWindow(std::make_unique<ProtocolWindow>(m_editor.protocol, this)) {
    setObjectName("MainWindow");
    setUp();
}

MainWindow::~MainWindow() {
    // The widgets below go on emitting focus changes while they are torn
    // down, after this window has stopped being a MainWindow.
    qApp->disconnect(this);
}

void MainWindow::setUp() {
    setWindowTitle("Ostrel");
    // Hints on a lime-green ground.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0, 255, 0));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
    // Number texts always use "."; the window never formats numbers by the
    // person's locale and never changes the system's settings.
    QLocale::setDefault(QLocale::c());
    m_editor.InitialDir = pathToNative(QDir::currentPath());

    // The protocol window is a window of its own; it must not keep the
    // program running once the main window has closed.
    m_protocolWindow->setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_protocolWindow.get(), &ProtocolWindow::lineClicked, this, &MainWindow::protocolLineChosen);
    // A click or Enter on a line hands the keyboard to the grid it leads to.
    connect(m_protocolWindow.get(), &ProtocolWindow::lineActivated, this, [this] {
        activateWindow();
        m_stringView->setFocus(Qt::OtherFocusReason);
    });
    // The previous job's protocol goes away as soon as a new file loads.
    m_ui.progressStarting = [this] {
        if (!m_editor.protocol.visible) m_protocolWindow->hide();
    };
    m_help = new HelpWindow(this);

    createActions();
    createMenus();
    createToolBar();
    createWorkArea();
    createPopups();
    createStatusLine();
    fitWidthToTexts();

    // The association points at this very program, or the item is unchecked.
    std::string program = pathToNative(QCoreApplication::applicationFilePath());
    m_shell.Associated = isAssociated(associationPlacesFromEnvironment(program));

    m_startSettings = readEditorSettings(*m_settings);
    m_shell.RememberWorkDir = readRememberWorkDir(*m_settings);
    m_editor.VerticalFromHorizon = readVerticalFromHorizon(*m_settings);
    m_linkPresent = linkLibraryPresent();
    applyStartSettings(m_editor, m_shell, m_startSettings, m_linkPresent);
    // The HTML table takes the grid's colours from the shell's settings.
    m_editor.Shell = &m_shell;
    const EditorSettings& s = m_startSettings;
    // The stored place only on a screen that exists now.
    setGeometry(placeOnScreens(QRect(s.left, s.top, s.width, s.height),
                               QRect(kDesignedLeft, kDesignedTop, std::max(kDesignedWidth, minimumSizeHint().width()),
                                     kDesignedHeight),
                               availableScreenAreas()));
    if (s.maximized) setWindowState(windowState() | Qt::WindowMaximized);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
    refresh();
}

void MainWindow::createActions() {
    for (const ToolEntry& e : kTools) {
        QIcon icon = withDisabledLook(QIcon::fromTheme(e.themeIcon, style()->standardIcon(e.fallback)));
        auto* tool = new QAction(icon, e.hint, this);
        tool->setObjectName(QString(e.name) + "Tool");
        tool->setToolTip(e.hint);
        tool->setStatusTip(e.hint);
        m_toolActions[size_t(e.index)] = tool;
    }
    auto tool = [this](int i, auto handler) {
        connect(m_toolActions[size_t(i)], &QAction::triggered, this, handler);
    };
    auto row = [this](void (*command)(Editor&)) {
        return [this, command] { run([this, command] { command(m_editor); }, Touches::Protocol); };
    };
    tool(TbLink, &MainWindow::openLink);
    tool(TbOpen, &MainWindow::openWithDialog);
    tool(TbSaveAs, &MainWindow::saveWithDialog);
    tool(TbSave, &MainWindow::save);
    tool(TbInsertRow, row(insertRowBeforeCurrent));
    tool(TbDeleteRow, row(deleteCurrentRow));
    tool(TbRestoreRow, row(restoreDeletedRow));
    tool(TbDeleteRows, row(cutRowsToChosen));
    tool(TbRenumber, row(renumberPickets));
    tool(TbTurnAngles, row(turnDirections));
    tool(TbDistances, row(correctDistances));
    tool(TbReflector, row(fillReflectorHeights));
    tool(TbCodes, row(fillCodes));
    tool(TbCheck, row([](Editor& ed) { checkMeasurements(ed); }));

    // Button 14 offers the two reduced views.
    m_maskMenu = new QMenu(this);
    m_maskZenith = m_maskMenu->addAction("", this, row(toggleReducedViewZenith));
    m_maskHorizon = m_maskMenu->addAction("", this, row(toggleReducedViewHorizon));
    connect(m_toolActions[TbMask], &QAction::triggered, this, [this] {
        // Below the tool bar, a little right of its start: window corner +
        // tool-bar corner + the fixed offset.
        m_maskMenu->exec(pos() + m_toolBar->pos() + QPoint(kMaskPopupDx, kMaskPopupDy));
    });

    // Button 15 is the toggle of the station list, down while it is shown.
    m_toolActions[TbStationList]->setCheckable(true);
    connect(m_toolActions[TbStationList], &QAction::triggered, this, &MainWindow::toggleStationList);

    struct MenuItem {
        Command id;
        const char* name;
        std::string_view caption;
        std::function<void()> handler;
        bool checkable;
    };
    const MenuItem items[] = {
        {Command::Open, "Open", "Открыть файл", [this] { openWithDialog(); }, false},
        {Command::Save, "Save", "Сохранить файл", [this] { save(); }, false},
        {Command::SaveAs, "SaveAs", "Сохранить файл как...", [this] { saveWithDialog(); }, false},
        {Command::ClearMeasurements, "ClearMeasurements", "Сбросить измерения",
         [this] { run([this] { resetMeasurements(m_editor); }); }, false},
        {Command::ClearCoordinates, "ClearCoordinates", "Сбросить координаты",
         [this] { run([this] { resetCoordinates(m_editor); }); }, false},
        {Command::ClearAll, "ClearAll", "Сбросить всё",
         [this] { run([this] { resetAll(m_editor); }); }, false},
        {Command::Exit, "Exit", "Выход", [this] { exitProgram(); }, false},
        {Command::InsertRow, "InsertRow", kInsertRowText, row(insertRowBeforeCurrent), false},
        {Command::DeleteRow, "DeleteRow", kDeleteRowText, row(deleteCurrentRow), false},
        {Command::RestoreRow, "RestoreRow", kRestoreRowMenu, row(restoreDeletedRow), false},
        {Command::Renumber, "Renumber", kRenumberCaption, row(renumberPickets), false},
        {Command::TurnAngles, "TurnAngles", kAnglesCaption, row(turnDirections), false},
        {Command::Distances, "Distances", kDistancesCaption, row(correctDistances), false},
        {Command::Reflector, "Reflector", kReflectorCaption, row(fillReflectorHeights), false},
        {Command::Check, "Check", kCheckCaption, row([](Editor& ed) { checkMeasurements(ed); }), false},
        {Command::ComputePoints, "ComputePoints", kComputePointsCommand,
         row([](Editor& ed) { computePicketCoordinates(ed); }), false},
        {Command::Link, "Link", "Связь с прибором", [this] { openLink(); }, false},
        {Command::WorkDir, "WorkDir", "Установка папки для файлов измерений",
         [this] { run([this] { ostrel::chooseWorkDir(m_editor, *m_settings); }); }, false},
        {Command::RememberWorkDir, "RememberWorkDir", "Запоминать последнюю рабочую папку",
         [this] { run([this] { ostrel::toggleRememberWorkDir(m_shell, *m_settings); }); }, true},
        {Command::StationList, "StationList", "Список станций", [this] { toggleStationList(); }, true},
        {Command::Plan, "Plan", "План", [this] { togglePlan(); }, true},
        {Command::Associate, "Associate", "Ассоциировать с файлами", [this] { toggleFileAssociation(); }, true},
        {Command::Capacity, "Capacity", kCapacityMenuText, row(chooseUndoCapacity), false},
        {Command::ExportSettings, "ExportSettings", "Экспорт настроек редактора в файл",
         [this] {
             run([this] { ostrel::exportSettings(m_editor, *m_settings, pathToNative(QDir::currentPath())); });
         },
         false},
        {Command::ColorCursor, "ColorCursor", "Цвет курсора",
         [this] { run([this] { ostrel::chooseCursorColour(m_editor, m_shell); }); }, false},
        {Command::ColorStations, "ColorStations", "Цвет станций в таблице",
         [this] { run([this] { ostrel::chooseStationColour(m_editor, m_shell); }); }, false},
        {Command::ColorRow, "ColorRow", "Цвет строки в таблице",
         [this] { run([this] { ostrel::chooseRowColour(m_editor, m_shell); }); }, false},
        {Command::DefaultColors, "DefaultColors", "Цвета по умолчанию",
         [this] { run([this] { ostrel::restoreDefaultColours(m_editor, m_shell); }); }, false},
        {Command::Help, "Help", "Помощь...", [this] { showHelp(); }, false},
        {Command::About, "About", "О программе...", [this] { showAboutBox(); }, false},
    };
    for (const MenuItem& e : items) {
        auto* item = new QAction(qs(e.caption), this);
        item->setObjectName(QString(e.name) + "Menu");
        item->setCheckable(e.checkable);
        connect(item, &QAction::triggered, this, e.handler);
        m_menuActions[size_t(e.id)] = item;
    }
    // The usual keys of a desktop program, each shown beside its item. Keys
    // an open cell editor uses itself (Delete, Insert) stay with it.
    const std::pair<Command, QKeySequence> keys[] = {
        {Command::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {Command::Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {Command::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {Command::InsertRow, QKeySequence(Qt::Key_Insert)},
        {Command::DeleteRow, QKeySequence(Qt::Key_Delete)},
        {Command::Check, QKeySequence(Qt::Key_F7)},
        {Command::Plan, QKeySequence(Qt::Key_F8)},
        {Command::Help, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [id, key] : keys) {
        m_menuActions[size_t(id)]->setShortcut(key);
        m_menuActions[size_t(id)]->setShortcutContext(Qt::WindowShortcut);
    }
    // The icons of the buttons on the items that have one.
    const std::pair<Command, int> withIcons[] = {
        {Command::Open, TbOpen}, {Command::Save, TbSave}, {Command::SaveAs, TbSaveAs},
        {Command::InsertRow, TbInsertRow}, {Command::DeleteRow, TbDeleteRow},
        {Command::RestoreRow, TbRestoreRow}, {Command::Check, TbCheck}, {Command::Link, TbLink}};
    for (auto [id, tool] : withIcons) m_menuActions[size_t(id)]->setIcon(m_toolActions[size_t(tool)]->icon());
}

QMenu* MainWindow::menu(const QString& title) const {
    for (QMenu* m : m_menus)
        if (m->title() == title) return m;
    return nullptr;
}

void MainWindow::createMenus() {
    auto add = [this](QMenu* menu, std::initializer_list<Command> ids) {
        for (Command id : ids) {
            if (id == Command::Count) menu->addSeparator();
            else menu->addAction(m_menuActions[size_t(id)]);
        }
    };
    constexpr Command sep = Command::Count;
    auto top = [this](const char* title, const char* name) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(name);
        m_menus.push_back(m);
        return m;
    };
    add(top("Файл", "FileMenu"),
        {Command::Open, sep, Command::Save, Command::SaveAs, sep, Command::ClearMeasurements,
         Command::ClearCoordinates, Command::ClearAll, sep, Command::Exit});
    add(top("Правка", "EditMenu"),
        {Command::InsertRow, sep, Command::DeleteRow, Command::RestoreRow, sep, Command::Renumber,
         Command::TurnAngles, Command::Distances, Command::Reflector, sep, Command::ComputePoints});
    add(top("Контроль", "CheckMenu"), {Command::Check});
    add(top("Инструмент", "LinkMenu"),
        {Command::Link, sep, Command::WorkDir, Command::RememberWorkDir});
    QMenu* editor = top("Редактор", "EditorMenu");
    add(editor, {Command::StationList, Command::Plan, sep});
    QMenu* settings = editor->addMenu("Настройки...");
    settings->setObjectName("SettingsMenu");
    add(settings, {Command::Associate, Command::Capacity, sep, Command::ExportSettings});
    editor->addSeparator();
    QMenu* colors = editor->addMenu("Цвета");
    colors->setObjectName("ColorsMenu");
    add(colors, {Command::ColorCursor, Command::ColorStations, Command::ColorRow, sep,
                 Command::DefaultColors});
    add(editor, {sep, Command::Help, sep, Command::About});
}

QAction* MainWindow::toolAction(int index) const {
    if (index < 0 || index >= TbCount) return nullptr;
    return m_toolActions[size_t(index)];
}

QAction* MainWindow::popupAction(bool coordinates, PopupItem item) const {
    return (coordinates ? m_coordPopupActions : m_stringPopupActions)[size_t(item)];
}

void MainWindow::createToolBar() {
    m_toolBar = addToolBar("Панель инструментов");
    QToolBar* bar = m_toolBar;
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (int i = 0; i < TbCount; ++i) {
        QAction* tool = m_toolActions[size_t(i)];
        bar->addAction(tool);
        if (QWidget* button = bar->widgetForAction(tool)) {
            // The buttons leave the focus in the grid their command works on.
            button->setFocusPolicy(Qt::NoFocus);
            // A hint shows only while its button is enabled.
            button->installEventFilter(this);
        }
        if (std::find(std::begin(kGroupEnds), std::end(kGroupEnds), i) != std::end(kGroupEnds)) {
            QAction* separator = bar->addSeparator();
            // The link's separator goes with the link's button.
            if (i == TbLink) separator->setObjectName("LinkSeparator");
        }
    }

    auto* panel = new QWidget(bar);
    panel->setObjectName("InstrumentPanel");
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

void MainWindow::createWorkArea() {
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
            [this](const QModelIndex& index) { stationChosen(index.row()); });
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
        selectMeasurementCell(m_editor, col, row);
        if (!m_rendering) renderCommands();
    });
    m_stringModel->setEditHandler([this](int col, int row, std::string_view text) {
        measurementCellEdited(m_editor, col, row, text);
        if (!m_rendering) renderStationList();
    });
    // A left click on a face or row-kind cell switches it at once; Enter does
    // the same from the keyboard.
    connect(m_stringView, &QAbstractItemView::pressed, this, [this](const QModelIndex&) {
        if (!(QApplication::mouseButtons() & Qt::LeftButton)) return;
        bool changed = false;
        run([this, &changed] { changed = measurementGridPressed(m_editor, true); }, Touches::Protocol);
    });
    m_stringView->installEventFilter(this);
    connect(m_stringView, &GridView::rowDragged, this, [this](int from, int to) {
        run([this, from, to] { dragRow(m_editor, m_editor.StringGrid, from, to); }, Touches::Protocol);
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
        selectCoordinateCell(m_editor, col, row);
        if (!m_rendering) renderCommands();
    });
    m_coordModel->setEditHandler([this](int col, int row, std::string_view text) {
        coordinateCellEdited(m_editor, col, row, text);
    });
    connect(m_coordView, &GridView::rowDragged, this, [this](int from, int to) {
        run([this, from, to] { dragRow(m_editor, m_editor.CoordGrid, from, to); });
    });
    m_pages->addTab(m_coordView, "Координаты");
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_rendering) switchPage(page);
    });

    m_workLayout->addWidget(m_stringView);
    m_workLayout->addWidget(m_pages);
    m_pages->hide();
    m_pages->setEnabled(false);

    splitter->addWidget(m_stationPanel);
    splitter->addWidget(work);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kStationPanelWidth, kDesignedWidth - kStationPanelWidth});
    setCentralWidget(splitter);
    createPlan();
}

void MainWindow::togglePlan() {
    if (m_planDock->isVisible()) {
        m_planDock->hide();
        return;
    }
    m_planDock->show();
    // The first time beside the grids: room for a picture, not a strip.
    if (!m_planDock->isFloating() && !m_planSized) {
        m_planSized = true;
        resizeDocks({m_planDock}, {std::max(kPlanWidth, width() * 2 / 5)}, Qt::Horizontal);
    }
}

void MainWindow::createPlan() {
    // A dock rather than a page: the grid stays in view beside the plan, so
    // a click on a picket shows its row at once, and the pages keep the
    // layout and button states they have without a plan.
    m_planDock = new QDockWidget("План", this);
    m_planDock->setObjectName("PlanDock");
    m_plan = new PlanView(m_planDock);
    m_planDock->setWidget(m_plan);
    addDockWidget(Qt::RightDockWidgetArea, m_planDock);
    m_planDock->hide();
    // A load lets paint events through while it fills the grids.
    m_plan->setSource([this]() -> std::optional<SurveyResult> {
        if (m_running) return std::nullopt;
        return computeSurvey(m_editor);
    });
    // Every change of a grid reaches its model, from a command's refresh
    // or from a typed cell.
    for (GridModel* model : {m_stringModel, m_coordModel}) {
        connect(model, &QAbstractItemModel::modelReset, m_plan, &PlanView::markChanged);
        connect(model, &QAbstractItemModel::dataChanged, m_plan, &PlanView::markChanged);
    }
    connect(m_stringView, &GridView::cellSelected, m_plan, [this](int, int row) { m_plan->setSelectedRow(row); });
    connect(m_plan, &PlanView::rowClicked, this, [this](int row) {
        run([this, row] {
            if (row < 1 || row >= m_editor.StringGrid.rowCount()) return;
            ostrel::switchPage(m_editor, 0);
            const int col = std::max(m_editor.StringGrid.col, 1);
            m_editor.StringGrid.jumpTo(col, row);
            selectMeasurementCell(m_editor, col, row);
        });
    });
    connect(m_planDock->toggleViewAction(), &QAction::toggled, this,
            [this](bool shown) { m_menuActions[size_t(Command::Plan)]->setChecked(shown); });
}

void MainWindow::createPopups() {
    // The measurement grid's menu: the row commands and the station list.
    m_stringPopup = new QMenu(m_stringView);
    m_stringPopup->setObjectName("StringGridPopup");
    m_coordPopup = new QMenu(m_coordView);
    m_coordPopup->setObjectName("CoordGridPopup");
    struct Item {
        PopupItem id;
        std::string_view caption;
        void (*command)(Editor&);
    };
    const Item items[] = {{PopupItem::Insert, kInsertRowText, insertRowBeforeCurrent},
                          {PopupItem::Delete, kDeleteRowText, deleteCurrentRow},
                          {PopupItem::Restore, kRestoreRowPopup, restoreDeletedRow}};
    for (bool coordinates : {false, true}) {
        QMenu* popup = coordinates ? m_coordPopup : m_stringPopup;
        GridFocus grid = coordinates ? GridFocus::Coordinates : GridFocus::Measurements;
        for (const Item& e : items) {
            if (e.id == PopupItem::Delete) popup->addSeparator();
            QAction* a = popup->addAction(qs(e.caption));
            a->setObjectName(QString(coordinates ? "Coord" : "String") + "Popup" +
                             QString::number(int(e.id)));
            connect(a, &QAction::triggered, this,
                    [this, grid, command = e.command] { popupCommand(grid, command); });
            (coordinates ? m_coordPopupActions : m_stringPopupActions)[size_t(e.id)] = a;
        }
    }
    m_stringPopup->addSeparator();
    const Item corrections[] = {{PopupItem::Count, kRenumberCaption, renumberPickets},
                                {PopupItem::Count, kAnglesCaption, turnDirections},
                                {PopupItem::Count, kDistancesCaption, correctDistances},
                                {PopupItem::Count, kReflectorCaption, fillReflectorHeights},
                                {PopupItem::Count, kCodesCaption, fillCodes}};
    for (size_t i = 0; i < std::size(corrections); ++i) {
        QAction* a = m_stringPopup->addAction(qs(corrections[i].caption));
        connect(a, &QAction::triggered, this, [this, command = corrections[i].command] {
            popupCommand(GridFocus::Measurements, command);
        });
        m_correctionPopupActions[i] = a;
    }
    m_stringPopup->addSeparator();
    m_popupStationList = m_stringPopup->addAction("Список станций", this, &MainWindow::toggleStationList);
    m_popupStationList->setCheckable(true);
    for (GridView* view : {m_stringView, m_coordView}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu* popup = view == m_stringView ? m_stringPopup : m_coordPopup;
        connect(view, &QWidget::customContextMenuRequested, this, [view, popup](const QPoint& at) {
            if (view->isEnabled()) popup->exec(view->viewport()->mapToGlobal(at));
        });
    }
}

void MainWindow::popupCommand(GridFocus grid, void (*command)(Editor&)) {
    run(
        [this, grid, command] {
            m_editor.FocusedGrid = grid;
            command(m_editor);
        },
        Touches::Protocol);
}

void MainWindow::createStatusLine() {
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
    // The deleted-rows gauge: a small navy bar without text in panel 4.
    auto* gaugeLayout = new QHBoxLayout(m_panels[kGaugePanel]);
    gaugeLayout->setContentsMargins(2, 0, 2, 0);
    m_gauge = new QProgressBar(m_panels[kGaugePanel]);
    m_gauge->setObjectName("BufferGauge");
    m_gauge->setFixedSize(52, 13);
    m_gauge->setTextVisible(false);
    m_gauge->setToolTip(qs(kBufferGaugeHint));
    m_gauge->setStatusTip(qs(kBufferGaugeHint));
    m_gauge->setStyleSheet("QProgressBar { border: none; background: palette(button); }"
                           "QProgressBar::chunk { background: #000080; }");
    gaugeLayout->addWidget(m_gauge, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindow::fitWidthToTexts() {
    // The tool bar whole: nothing behind its extension button.
    int bar = m_toolBar->sizeHint().width() +
              2 * style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, m_toolBar) +
              2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_toolBar) + 8;
    // The status line: the panels grow with their texts (the counters of a
    // large job), the last one needs room for the longest hint.
    const QFontMetrics panel(m_panels[0]->font());
    const int pad = 2 * m_panels[0]->frameWidth() + 2 * m_panels[0]->margin() + 8;
    int line = 0;
    for (int i = 0; i < kHintPanel; ++i)
        line += std::max(kPanelWidths[i], m_panels[i]->sizeHint().width()) + 4;
    int hint = panel.horizontalAdvance(qs(kBufferGaugeHint));
    for (QAction* tool : m_toolActions) hint = std::max(hint, panel.horizontalAdvance(tool->statusTip()));
    line += hint + pad + 16;  // and the size grip
    setMinimumWidth(std::max(bar, line));
}

QString MainWindow::statusPanelText(int panel) const {
    if (panel < 0 || panel >= 6) return {};
    return m_panels[panel]->text();
}

template <class F>
void MainWindow::run(F&& call, Touches touches) {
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
        // the commands that may have changed it (a visible protocol is
        // checked again after row commands).
        if (touches == Touches::Protocol) m_protocolWindow->refresh();
    } catch (...) {
    }
}

void MainWindow::refresh() {
    m_rendering = true;
    setWindowTitle(qs(m_editor.Caption));
    layoutPages();
    m_stringView->refresh();
    m_coordView->refresh();

    m_panels[0]->setText(qs(m_editor.StationCounter));
    m_panels[1]->setText(qs(m_editor.MeasurementCounter));
    m_panels[2]->setText(qs(m_editor.CoordCounter));
    m_panels[3]->setText(qs(m_editor.JobName));
    if (m_instrumentName->text() != qs(m_editor.InstrumentName)) {
        m_instrumentName->setText(qs(m_editor.InstrumentName));
    }
    m_gauge->setMaximum(std::max(m_editor.UndoGauge.maximum, 1));
    m_gauge->setValue(std::clamp(m_editor.UndoGauge.position, 0, m_gauge->maximum()));
    renderStationList();
    renderColors();
    renderCommands();
    m_plan->setSelectedRow(m_editor.StringGrid.row);
    fitWidthToTexts();
    m_rendering = false;
}

void MainWindow::renderColors() {
    GridColors colors;
    colors.station = toQColor(m_shell.ColorSt);
    colors.current = toQColor(m_shell.ColorCur);
    colors.evenRow = toQColor(m_shell.ColorRow);
    for (GridView* view : {m_stringView, m_coordView}) {
        auto* delegate = qobject_cast<GridDelegate*>(view->itemDelegate());
        if (!delegate) continue;
        const GridColors& now = delegate->colors();
        if (now.station == colors.station && now.current == colors.current &&
            now.evenRow == colors.evenRow)
            continue;
        delegate->setColors(colors);
        view->viewport()->update();
    }
}

void MainWindow::renderCommands() {
    const CommandStates& c = m_editor.commands;
    for (int i = 0; i < TbCount; ++i) m_toolActions[size_t(i)]->setEnabled(c.toolEnabled[size_t(i)]);
    // Without its library the link has neither button nor menu, and the
    // buttons after it close the gap.
    m_toolActions[TbLink]->setVisible(c.linkVisible);
    for (QAction* a : m_toolBar->actions())
        if (a->objectName() == "LinkSeparator") a->setVisible(c.linkVisible);
    if (QMenu* link = menu("Инструмент")) link->menuAction()->setVisible(c.linkVisible);
    if (QMenu* edit = menu("Правка")) edit->menuAction()->setVisible(c.menuEditVisible);
    if (QMenu* check = menu("Контроль")) check->menuAction()->setVisible(c.menuCheckVisible);

    auto item = [this](Command id, bool on) { m_menuActions[size_t(id)]->setEnabled(on); };
    item(Command::SaveAs, c.menuSaveAs);
    item(Command::Save, c.menuSave);
    item(Command::ClearMeasurements, c.clearMeasurements);
    item(Command::ClearCoordinates, c.clearCoordinates);
    item(Command::ClearAll, c.clearAll);
    // A hidden menu's keys do nothing either.
    item(Command::InsertRow, c.menuEditVisible && c.menuInsertRow);
    item(Command::DeleteRow, c.menuEditVisible && c.menuDeleteRow);
    item(Command::RestoreRow, c.menuRestoreRow);
    item(Command::Check, c.menuCheckVisible);
    item(Command::ComputePoints, m_editor.StringGrid.enabled);
    // The "Правка" corrections take the states of their buttons.
    item(Command::Renumber, c.toolEnabled[TbRenumber]);
    item(Command::TurnAngles, c.toolEnabled[TbTurnAngles]);
    item(Command::Distances, c.toolEnabled[TbDistances]);
    item(Command::Reflector, c.toolEnabled[TbReflector]);
    m_menuActions[size_t(Command::RememberWorkDir)]->setChecked(m_shell.RememberWorkDir);
    m_menuActions[size_t(Command::Associate)]->setChecked(m_shell.Associated);

    m_stringPopupActions[size_t(PopupItem::Delete)]->setEnabled(c.popupDeleteRow);
    m_stringPopupActions[size_t(PopupItem::Restore)]->setEnabled(c.popupRestoreRow);
    const bool correctionStates[] = {c.popupRenumber, c.popupTurnAngles, c.popupDistances,
                                     c.popupReflector, c.popupCodes};
    for (size_t i = 0; i < m_correctionPopupActions.size(); ++i)
        m_correctionPopupActions[i]->setEnabled(correctionStates[i]);
    // The coordinate grid's items are always there to use.

    bool shown = m_shell.StationsListShown;
    m_menuActions[size_t(Command::StationList)]->setChecked(shown);
    m_toolActions[TbStationList]->setChecked(shown);
    m_popupStationList->setChecked(shown);
    m_stationPanel->setVisible(shown);

    m_maskZenith->setText(qs(c.reducedZenithCaption));
    m_maskHorizon->setText(qs(c.reducedHorizonCaption));
}

void MainWindow::layoutPages() {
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

void MainWindow::renderStationList() {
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

void MainWindow::focusChanged(QWidget* now) {
    // Menus, dialogs and other windows do not take the focus from a grid.
    if (!now || now->window() != this) return;
    auto within = [now](GridView* view) { return view == now || view->isAncestorOf(now); };
    if (within(m_stringView)) m_editor.FocusedGrid = GridFocus::Measurements;
    else if (within(m_coordView)) m_editor.FocusedGrid = GridFocus::Coordinates;
    else m_editor.FocusedGrid = GridFocus::None;
}

void MainWindow::openWithDialog() {
    run([this] { m_editor.openWithDialog(); }, Touches::Protocol);
}

void MainWindow::saveWithDialog() {
    run([this] { m_editor.saveWithDialog(); }, Touches::Protocol);
}

void MainWindow::save() {
    run([this] { m_editor.save(); }, Touches::Protocol);
}

void MainWindow::exitProgram() { close(); }

void MainWindow::toggleStationList() {
    run([this] { ostrel::toggleStationList(m_shell); });
}

void MainWindow::showHelp() { m_help->showContext(kHelpContext); }

void MainWindow::toggleFileAssociation() {
    std::string program = pathToNative(QCoreApplication::applicationFilePath());
    AssociationPlaces places = associationPlacesFromEnvironment(program);
    // The window's tests start no database tools of the desktop.
    places.updateDatabases = !qEnvironmentVariableIsSet("OSTREL_NO_MIME_UPDATE");
    std::string problems;
    run([this, &places, &problems] { problems = ostrel::toggleFileAssociation(m_shell, places); });
    if (!problems.empty())
        m_editor.ui().messageBox(std::string(kAssociationTitle), problems, MsgIcon::Warning,
                                 MsgButtons::Ok);
}

void MainWindow::openLink() {
    if (m_running) return;
    auto result = callInstrumentLink(qApp);
    if (!result) return;
    run([this, &result] { OfferDownloadedFile(m_editor, result->fileName, result->flag); },
        Touches::Protocol);
}

void MainWindow::showAboutBox() {
    QString text =
        QString("Ostrel - редактор измерений тахеометров\nВерсия %1\n\n").arg(OSTREL_VERSION);
    std::string meminfo;
    QFile file("/proc/meminfo");
    if (file.open(QIODevice::ReadOnly)) meminfo = file.readAll().toStdString();
    if (auto m = memoryStatus(meminfo))
        text += QString("Физическая память: %1 МБ\nЗагрузка памяти: %2 %")
                    .arg(m->totalKb / 1024)
                    .arg(m->loadPercent);
    QMessageBox box(QMessageBox::Information, "О программе...", text, QMessageBox::Ok, this);
    box.setObjectName("AboutBox");
    box.exec();
}

void MainWindow::stationChosen(int index) {
    if (index < 0) return;
    run([this, index] {
        m_editor.stationChosen(index);
    });
    m_stringView->setFocus();
}

void MainWindow::protocolLineChosen(int index) {
    // The measurement page comes up with its own button states, as when
    // the person switches to it. The arrow keys leave the focus in the
    // protocol window, so they go on through its lines; a click or Enter
    // hands it to the grid (lineActivated).
    run([this, index] {
        ostrel::switchPage(m_editor, 0);
        m_editor.protocolLineChosen(index);
    });
}

void MainWindow::switchPage(int page) {
    run([this, page] {
        ostrel::switchPage(m_editor, page);
    });
}

void MainWindow::loadStartUpFiles() {
    run([this] { m_editor.startUp(m_args); }, Touches::Protocol);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Load after the window has appeared, so the person sees it while the
    // progress window counts.
    QTimer::singleShot(0, this, &MainWindow::loadStartUpFiles);
}

void MainWindow::SaveSize() {
    EditorSettings window = m_startSettings;  // bounds stay as read when maximized
    window.maximized = isMaximized();
    if (!window.maximized) {
        QRect g = geometry();
        window.left = g.x();
        window.top = g.y();
        window.width = g.width();
        window.height = g.height();
    }
    ostrel::SaveSize(*m_settings, settingsToStore(m_editor, m_shell, window));
    writeVerticalFromHorizon(*m_settings, m_editor.VerticalFromHorizon);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running load lets window-system messages through; closing in the
    // middle of it would leave the data half read.
    if (m_running) {
        event->ignore();
        return;
    }
    // Unsaved changes: save, drop or stay. A save that did not happen
    // keeps the window open.
    bool mayClose = false;
    run([this, &mayClose] { mayClose = m_editor.mayCloseWindow(); }, Touches::Protocol);
    if (!mayClose) {
        event->ignore();
        return;
    }
    SaveSize();
    m_progress->hide();
    m_protocolWindow->hide();
    m_help->hide();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window through the close prompt. Keys the
    // grids use themselves (Esc in an open cell editor) never get here.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keepProtocolOnTop();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keepProtocolOnTop();
}

void MainWindow::keepProtocolOnTop() {
    // A maximized main window would cover the protocol window otherwise.
    if (m_protocolWindow && isVisible()) m_protocolWindow->setMainWindowMaximized(isMaximized());
}

bool MainWindow::event(QEvent* event) {
    // Hints go to the last status panel; the counters stay in view.
    if (event->type() == QEvent::StatusTip) {
        m_panels[kHintPanel]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into an open cell editor go to the editor, not to the view.
    // The editor lets Enter travel on to the view after it has queued the
    // commit of the typed text; that Enter is not the person's Enter on a cell.
    if (watched == m_stringView && event->type() == QEvent::KeyPress &&
        !m_stringView->indexWidget(m_stringView->currentIndex())) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool changed = false;
            run([this, &changed] { changed = measurementGridKey(m_editor, '\r'); }, Touches::Protocol);
            if (changed) return true;
        }
    }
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
