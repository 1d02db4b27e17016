// The editor's main window: menu, tool bar, station list, the two grids and
// the status line over one ostrel::Editor. Every command is one core call
// followed by refresh(), which renders the core's state again.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "edit/editor.h"
#include "edit/shell.h"
#include "gui/qt_ui.h"

class QAction;
class QDockWidget;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QStringListModel;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;
class GridModel;
class GridView;
class HelpWindow;
class ProtocolWindow;
class ProgressWindow;
class PlanView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's commands as menu items. Tool-bar buttons are separate
    // actions (toolAction) because the core keeps a state for each.
    enum class Command {
        Open, Save, SaveAs, ClearMeasurements, ClearCoordinates, ClearAll, Exit,
        InsertRow, DeleteRow, RestoreRow, Renumber, TurnAngles, Distances, Reflector,
        Check, ComputePoints,
        Link, WorkDir, RememberWorkDir,
        StationList, Plan, Associate, Capacity, ExportSettings,
        ColorCursor, ColorStations, ColorRow, DefaultColors, Help, About,
        Count
    };
    // Items of the grids' own menus.
    enum class PopupItem { Insert, Delete, Restore, Count };

    // `args`: the command-line arguments after the program name, as bytes.
    // The stored settings are read here; they are written when the window
    // closes through the close prompt.
    explicit MainWindow(std::vector<std::string> args = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Renders the core's state: grids, caption, counters, station list,
    // page layout, colours, the buffer gauge and command states.
    void refresh();

    // --- for tests: the parts a person sees and the dialogs behind them
    ostrel::Editor& editor() { return m_editor; }
    ostrel::ShellState& shell() { return m_shell; }
    QtUi& ui() { return m_ui; }
    ProgressWindow* progressWindow() const { return m_progress; }
    ProtocolWindow* protocolWindow() const { return m_protocolWindow.get(); }
    HelpWindow* helpWindow() const { return m_help; }
    QAction* menuAction(Command command) const { return m_menuActions[size_t(command)]; }
    // The top-level menu with this title ("Файл", "Правка", ...), or null.
    QMenu* menu(const QString& title) const;
    // The tool-bar button at `index` (ostrel::ToolButton).
    QAction* toolAction(int index) const;
    QAction* openAction() const { return m_toolActions[ostrel::TbOpen]; }
    QAction* stationListAction() const { return m_menuActions[size_t(Command::StationList)]; }
    // An item of the measurement (`coordinates` false) or coordinate grid's menu.
    QAction* popupAction(bool coordinates, PopupItem item) const;
    QToolBar* toolBar() const { return m_toolBar; }
    GridModel* measurementModel() const { return m_stringModel; }
    GridModel* coordModel() const { return m_coordModel; }
    GridView* measurementView() const { return m_stringView; }
    GridView* coordView() const { return m_coordView; }
    QTabWidget* pageControl() const { return m_pages; }
    QListView* stationListView() const { return m_stationList; }
    QWidget* stationPanel() const { return m_stationPanel; }
    QProgressBar* bufferGauge() const { return m_gauge; }
    // The plan of the computed points, in a dock beside the grids.
    PlanView* planView() const { return m_plan; }
    QDockWidget* planDock() const { return m_planDock; }
    // The text of status-line panel 0 to 5.
    QString statusPanelText(int panel) const;

public slots:
    void openWithDialog();
    void saveWithDialog();
    void save();
    // "Выход": closes the window through the close prompt.
    void exitProgram();
    void toggleStationList();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a command may have changed besides the main window itself.
    enum class Touches { Window, Protocol };

    void setUp();
    void createActions();
    void createMenus();
    void createToolBar();
    void createWorkArea();
    void createPlan();
    // Shows or hides the plan dock.
    void togglePlan();
    void createPopups();
    void createStatusLine();
    void layoutPages();
    void renderStationList();
    void renderCommands();
    void renderColors();
    void keepProtocolOnTop();
    // Makes the window at least as wide as its tool bar and status line need.
    void fitWidthToTexts();
    void loadStartUpFiles();
    void SaveSize();
    void stationChosen(int index);
    void protocolLineChosen(int index);
    void switchPage(int page);
    void openLink();
    void toggleFileAssociation();
    void showAboutBox();
    // Keeps Editor::FocusedGrid in step with the widget that has the focus.
    void focusChanged(QWidget* now);
    // A row command from a grid's own menu: that grid first takes the focus.
    void popupCommand(ostrel::GridFocus grid, void (*command)(ostrel::Editor&));
    // Runs one core call, keeps any exception inside the window, then
    // refreshes (and the protocol window too when the call may report).
    template <class F>
    void run(F&& call, Touches touches = Touches::Window);

    std::vector<std::string> m_args;
    ProgressWindow* m_progress;
    QtUi m_ui;
    ostrel::Editor m_editor;
    ostrel::ShellState m_shell;
    std::unique_ptr<ostrel::SettingsStore> m_settings;
    ostrel::EditorSettings m_startSettings;
    // Stacks on its own beside the main window, as a separate window does;
    // the keep-on-top rule lifts it while the main window is maximized.
    std::unique_ptr<ProtocolWindow> m_protocolWindow;
    HelpWindow* m_help = nullptr;

    std::array<QAction*, size_t(Command::Count)> m_menuActions{};
    std::array<QAction*, ostrel::TbCount> m_toolActions{};
    std::array<QAction*, size_t(PopupItem::Count)> m_stringPopupActions{};
    // The measurement grid menu's corrections: renumber, angles, distances,
    // reflector height, codes.
    std::array<QAction*, 5> m_correctionPopupActions{};
    std::array<QAction*, size_t(PopupItem::Count)> m_coordPopupActions{};
    QAction* m_popupStationList = nullptr;
    QMenu* m_stringPopup = nullptr;
    QMenu* m_coordPopup = nullptr;
    QMenu* m_maskMenu = nullptr;
    QAction* m_maskZenith = nullptr;
    QAction* m_maskHorizon = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_instrumentName = nullptr;
    std::vector<QMenu*> m_menus;

    QWidget* m_stationPanel = nullptr;
    QListView* m_stationList = nullptr;
    QStringListModel* m_stationModel = nullptr;
    std::vector<std::string> m_shownStations;

    QVBoxLayout* m_workLayout = nullptr;
    QTabWidget* m_pages = nullptr;
    QVBoxLayout* m_measurementPageLayout = nullptr;
    GridModel* m_stringModel = nullptr;
    GridModel* m_coordModel = nullptr;
    GridView* m_stringView = nullptr;
    GridView* m_coordView = nullptr;
    bool m_pagesShown = false;
    QDockWidget* m_planDock = nullptr;
    PlanView* m_plan = nullptr;
    bool m_planSized = false;

    QLabel* m_panels[6] = {};
    QProgressBar* m_gauge = nullptr;

    bool m_shownOnce = false;
    bool m_running = false;
    bool m_rendering = false;
    bool m_linkPresent = false;
};
