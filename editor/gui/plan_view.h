// The plan: the job's computed points drawn north up, stations as
// triangles, known points as squares, pickets as dots, each station joined
// to its backsights, with a scale bar. The wheel zooms about the cursor, a
// drag moves the picture, Home or the corner button shows the whole job, a
// click on a point names its measurement row.
//
// What is drawn comes from ostrel::PlanModel: only the points inside the
// window, names only where they do not overlap. A dense frame draws its
// points as single pixels and no names, so a job of 100,000 pickets stays
// quick to zoom.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "survey/plan.h"

class QPainter;
class QToolButton;

// What one frame drew.
struct PlanFrame {
    int points = 0;  // points inside the window
    int names = 0;   // names drawn
    bool dense = false;  // points as single pixels, no names
};

// Draws `plan` into `painter` over the model's viewport, with the names in
// the painter's font; `selected` (a point index, or -1) is ringed. A point
// whose `setupRows` entry is not 0 is a station set up on it (a station on
// a known point is a known point of the result).
PlanFrame drawPlan(QPainter& painter, const ostrel::PlanModel& plan, int selected,
                   const std::vector<int>& setupRows = {});

class PlanView : public QWidget {
    Q_OBJECT
public:
    // Above this many points in the window names are left out; above
    // kPixelLimit the points are single pixels.
    static constexpr int kNameLimit = 4000;
    static constexpr int kPixelLimit = 20000;
    // How near a click must come to a point, in pixels.
    static constexpr double kClickRadius = 6;

    explicit PlanView(QWidget* parent = nullptr);

    // Where the points come from: called again after markChanged(), when
    // the plan is (or comes) on the screen. No result means "not now" (the
    // grids are in the middle of a command): the plan keeps what it has and
    // asks again at its next paint.
    using Source = std::function<std::optional<ostrel::SurveyResult>()>;
    void setSource(Source compute);
    // The grids changed. The plan computes anew before it is drawn next;
    // the zoom and the place shown stay.
    void markChanged();
    // Computes now if a change is pending (the window does this itself
    // before drawing).
    void computeNow();

    // The measurement row to ring on the plan (0 for none).
    void setSelectedRow(int row);
    int selectedRow() const { return m_selectedRow; }

    // Every point of the job in the window.
    void fitToJob();

    const ostrel::PlanModel& model() const { return m_plan; }
    ostrel::PlanModel& model() { return m_plan; }
    // What the last paint drew.
    const PlanFrame& lastFrame() const { return m_lastFrame; }
    QToolButton* fitButton() const { return m_fitButton; }

signals:
    // The person clicked a point computed from measurement row `row`.
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recompute();
    int selectedPoint() const;

    // The measurement row of each point's station, or 0.
    int setupRow(size_t point) const { return point < m_setupRows.size() ? m_setupRows[point] : 0; }

    ostrel::PlanModel m_plan;
    std::vector<int> m_setupRows;  // per point: the station row set up on it, or 0
    Source m_source;
    QToolButton* m_fitButton = nullptr;
    bool m_changed = false;
    bool m_fitted = false;  // fitted once since the plan had points
    int m_selectedRow = 0;
    mutable int m_selectedPoint = -1;
    mutable bool m_selectedKnown = false;  // m_selectedPoint is for m_selectedRow
    PlanFrame m_lastFrame;
    // The drag: where the button went down and where the mouse was last.
    QPoint m_pressAt, m_lastAt;
    bool m_pressed = false, m_dragged = false;
};
