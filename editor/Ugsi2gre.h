// The editor's main window: menu, tool bar, station list, the two grids and
// the status line over one ostrel::Editor. Every command is one core call
// followed by refresh(), which renders the core's state again.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/editor.h"
#include "qtui.h"

class QAction;
class QLabel;
class QListView;
class QStringListModel;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;
class GridModel;
class GridView;
class TErrorForm;
class TProcessForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The window's commands. Each has a tool-bar button, a menu item or both;
    // the two are separate actions because the core keeps a state for each.
    enum class Command { Open, SaveAs, Save, Exit, StationList, Count };

    // `args`: the command-line arguments after the program name, as bytes.
    explicit TMainForm(std::vector<std::string> args = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Renders the core's state: grids, caption, counters, station list,
    // page layout and command states.
    void refresh();

    // --- for tests: the parts a person sees and the dialogs behind them
    ostrel::Editor& editor() { return m_editor; }
    QtUi& ui() { return m_ui; }
    TProcessForm* progressForm() const { return m_progress; }
    TErrorForm* errorForm() const { return m_errorForm.get(); }
    // The menu item of a command (null for a button only).
    QAction* menuAction(Command command) const { return m_menuActions[size_t(command)]; }
    // The tool-bar button at `index` (ostrel::ToolButton; null when the bar
    // has no such button).
    QAction* toolAction(int index) const;
    QAction* openAction() const { return m_toolActions[ostrel::TbOpen]; }
    QAction* stationListAction() const { return m_stationListAction; }
    GridModel* measurementModel() const { return m_stringModel; }
    GridModel* coordModel() const { return m_coordModel; }
    GridView* measurementView() const { return m_stringView; }
    QTabWidget* pageControl() const { return m_pages; }
    QListView* stationListView() const { return m_stationList; }
    // The text of status-line panel 0 to 5.
    QString statusPanelText(int panel) const;

public slots:
    void OpenButtonClick();
    void SaveAsButtonClick();
    void Save_N11Click();
    // "Выход": closes the window through the close prompt.
    void ExitClick();
    // Shows or hides the station list panel.
    void N28Click(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a command may have changed besides the main window itself.
    enum class Touches { Window, Protocol };

    void createActions();
    void createMenus();
    void createToolBar();
    void createWorkArea();
    void createStatusLine();
    void layoutPages();
    void renderStationList();
    void renderCommands();
    void keepProtocolOnTop();
    void FormShow();
    void ListBoxClick(int index);
    void ListBoxErrClick(int index);
    void PageControlChange(int page);
    // Runs one core call, keeps any exception inside the window, then
    // refreshes (and the protocol window too when the call may report).
    template <class F>
    void run(F&& call, Touches touches = Touches::Window);

    std::vector<std::string> m_args;
    TProcessForm* m_progress;
    QtUi m_ui;
    ostrel::Editor m_editor;
    // Stacks on its own beside the main window, as a separate window does;
    // the keep-on-top rule lifts it while the main window is maximized.
    std::unique_ptr<TErrorForm> m_errorForm;

    std::array<QAction*, size_t(Command::Count)> m_menuActions{};
    std::array<QAction*, ostrel::TbCount> m_toolActions{};
    QAction* m_stationListAction = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_instrumentName = nullptr;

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

    QLabel* m_panels[6] = {};

    bool m_shownOnce = false;
    bool m_running = false;
    bool m_rendering = false;
};
