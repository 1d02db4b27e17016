// The editor's main window: menu, tool bar, station list, the two grids and
// the status line over one ostrel::Editor. Every command is one core call
// followed by refresh(), which renders the core's state again.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

#include "core/editor.h"
#include "qtui.h"

class QAction;
class QLabel;
class QListView;
class QStringListModel;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class GridModel;
class GridView;
class TProcessForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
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
    QAction* openAction() const { return m_openAction; }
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
    // Shows or hides the station list panel.
    void N28Click(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createActions();
    void createToolBar();
    void createWorkArea();
    void createStatusLine();
    void layoutPages();
    void renderStationList();
    void FormShow();
    void ListBoxClick(int index);
    // Runs one core call, keeps any exception inside the window, then refreshes.
    template <class F>
    void run(F&& call);

    std::vector<std::string> m_args;
    TProcessForm* m_progress;
    QtUi m_ui;
    ostrel::Editor m_editor;

    QAction* m_openAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_stationListAction = nullptr;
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
