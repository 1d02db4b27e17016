/*
 * Draws the job's computed points from an ostrel::PlanModel and turns wheel, drag, click and key
 * input into zoom, pan and row clicks. drawPlan paints in layers: a white ground, dashed lines cut
 * to a box around the window, pickets and backsights, then stations and known points, names when
 * few enough, the selection ring, and last the scale bar and north arrow. PlanView computes
 * lazily: markChanged only sets a flag, and the survey is asked for in paintEvent, showEvent or
 * fitToJob through computeNow. m_setupRows, rebuilt with each survey, serves both the station
 * symbols and the row a click reports.
 */
#include "gui/plan_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace ostrel;

namespace {

// Colours of the kinds of point, the lines and the ring of the selection.
const QColor kStationColor(200, 30, 30);
const QColor kKnownColor(20, 70, 200);
const QColor kPicketColor(0, 0, 96);
const QColor kBacksightColor(0, 130, 60);
const QColor kLineColor(120, 120, 120);
const QColor kSelectionColor(255, 140, 0);

// Symbol half sizes in pixels.
constexpr double kStationSize = 6;
constexpr double kKnownSize = 4.5;
constexpr double kPicketRadius = 2;
constexpr double kSelectionRadius = 9;
// One wheel step (120 eighths of a degree) zooms by this.
constexpr double kWheelStep = 1.25;
// A press that moves less than this is a click, not a drag.
constexpr int kClickSlop = 3;
constexpr double kScaleBarMaxPixels = 120;

// The unit follows the size: 1500 m gives "1.5 км" and 0.25 m gives "25 см"; 'g' with 6
// significant digits drops trailing zeros.
QString lengthText(double metres) {
    if (metres >= 1000) return QString::number(metres / 1000, 'g', 6) + " км";
    if (metres >= 1) return QString::number(metres, 'g', 6) + " м";
    return QString::number(metres * 100, 'g', 6) + " см";
}

// Projects a world point through the model's current viewport into widget pixels.
QPointF at(const PlanModel& plan, const SurveyPoint& p) {
    ScreenPoint s = plan.toScreen({p.x, p.y});
    return {s.x, s.y};
}

// Whether a line between two screen points can cross the window.
bool mayCross(QPointF a, QPointF b, double w, double h) {
    // A line with a non-finite end is left out, since no clipping can place it.
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return false;
    // A bounding-box test: it rejects only lines whose ends both lie beyond the same edge, so a
    // line passing near a corner may still be kept and then clipped.
    return !(std::max(a.x(), b.x()) < 0 || std::min(a.x(), b.x()) > w || std::max(a.y(), b.y()) < 0 ||
             std::min(a.y(), b.y()) > h);
}

// Far ends of a line cut to a box somewhat larger than the window, so the
// painter never meets coordinates of millions of pixels.
QLineF clipped(QPointF a, QPointF b, double w, double h) {
    // The box reaches four times the larger side past each edge: for 800 by 600 it runs from -3200
    // to 4000 across and from -3200 to 3800 down.
    const double m = 4 * std::max(w, h);
    QRectF box(-m, -m, w + 2 * m, h + 2 * m);
    // Liang-Barsky: the part of a + t (b - a), 0 <= t <= 1, inside the box.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // For each edge, p is the line's direction against that edge and q how far a lies inside it,
    // so q / p is the t where the line meets the edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to an edge and outside it (q below 0) misses the box entirely.
        if (p[i] == 0) {
            if (q[i] < 0) return {};
            continue;
        }
        // Example: a = (-10000, 0), b = (100, 0) in an 800 by 600 window: the left edge gives t =
        // -6800 / -10100, about 0.673, which lands at x = -3200.
        double t = q[i] / p[i];
        // Edges the line enters through raise t0; edges it leaves through lower t1.
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    // No part inside: a null line, which the caller skips through isNull.
    if (t0 > t1) return {};
    return QLineF(a.x() + t0 * dx, a.y() + t0 * dy, a.x() + t1 * dx, a.y() + t1 * dy);
}

void drawScaleBar(QPainter& painter, const PlanModel& plan) {
    // The bar is at most 120 pixels and at most a third of the width.
    ScaleBar bar = plan.scaleBar(std::min(kScaleBarMaxPixels, plan.width() / 3));
    // The negated test also rejects a NaN length.
    if (!(bar.pixels >= 1)) return;
    const QFontMetrics fm(painter.font());
    // Bottom-left corner, 12 pixels in from each edge.
    const double x0 = 12, y = plan.height() - 12;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(x0, y), QPointF(x0 + bar.pixels, y));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(x0, y - 5), QPointF(x0, y + 1));
    painter.drawLine(QPointF(x0 + bar.pixels, y - 5), QPointF(x0 + bar.pixels, y + 1));
    painter.drawText(QPointF(x0, y - 6 - fm.descent()), lengthText(bar.metres));
}

void drawNorthArrow(QPainter& painter, const PlanModel& plan) {
    const QFontMetrics fm(painter.font());
    // Top-right corner, one text line down so the letter fits above the arrow head.
    const double x = plan.width() - 18, top = 8 + fm.height(), bottom = top + 24;
    QPainterPath head;
    head.moveTo(x, top);
    head.lineTo(x - 5, top + 10);
    head.lineTo(x + 5, top + 10);
    head.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(x, top + 8), QPointF(x, bottom));
    painter.fillPath(head, Qt::black);
    const QString north = "С";
    painter.drawText(QPointF(x - fm.horizontalAdvance(north) / 2.0, top - 2 - fm.descent()), north);
}

}  // namespace

// The returned counts become PlanView's lastFrame.
PlanFrame drawPlan(QPainter& painter, const PlanModel& plan, int selected, const std::vector<int>& setupRows) {
    PlanFrame frame;
    const double w = plan.width(), h = plan.height();
    painter.fillRect(QRectF(0, 0, w, h), Qt::white);
    const std::vector<SurveyPoint>& points = plan.points();
    // With no points only the message and the north arrow are drawn, and the frame counts stay 0.
    if (points.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, "Нет точек с вычисленными координатами");
        drawNorthArrow(painter, plan);
        return frame;
    }

    // The lines first, under the symbols.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kLineColor, 1, Qt::DashLine));
    for (const PlanLine& line : plan.lines()) {
        // Lines naming a point index outside the list are skipped.
        if (line.from < 0 || line.to < 0 || size_t(line.from) >= points.size() || size_t(line.to) >= points.size())
            continue;
        QPointF a = at(plan, points[size_t(line.from)]), b = at(plan, points[size_t(line.to)]);
        if (!mayCross(a, b, w, h)) continue;
        QLineF cut = clipped(a, b, w, h);
        if (!cut.isNull()) painter.drawLine(cut);
    }

    const std::vector<int> visible = plan.visiblePoints(kStationSize + 1);
    frame.points = int(visible.size());
    // The count of points in the window picks the mode: above kPixelLimit (20000) the frame is
    // dense.
    frame.dense = frame.points > PlanView::kPixelLimit;

    // Pickets and backsight points: dots, or single pixels when dense.
    if (frame.dense) {
        // Dense: every picket rounded to a whole pixel and drawn in one drawPoints call without
        // antialiasing, which is restored for the symbols after.
        painter.setRenderHint(QPainter::Antialiasing, false);
        std::vector<QPoint> pickets;
        pickets.reserve(visible.size());
        for (int i : visible) {
            const SurveyPoint& p = points[size_t(i)];
            if (p.kind != PointKind::Picket && p.kind != PointKind::Backsight) continue;
            QPointF s = at(plan, p);
            pickets.emplace_back(int(std::lround(s.x())), int(std::lround(s.y())));
        }
        painter.setPen(QPen(kPicketColor, 1));
        painter.drawPoints(pickets.data(), int(pickets.size()));
        painter.setRenderHint(QPainter::Antialiasing, true);
    } else {
        painter.setPen(Qt::NoPen);
        for (int i : visible) {
            const SurveyPoint& p = points[size_t(i)];
            if (p.kind != PointKind::Picket && p.kind != PointKind::Backsight) continue;
            painter.setBrush(p.kind == PointKind::Picket ? kPicketColor : kBacksightColor);
            painter.drawEllipse(at(plan, p), kPicketRadius, kPicketRadius);
        }
    }
    // Known points and stations over the pickets, always as symbols.
    for (int i : visible) {
        const SurveyPoint& p = points[size_t(i)];
        const QPointF s = at(plan, p);
        // A point with a station row set up on it draws as a station even when its kind is Known,
        // so it shows a triangle rather than a square.
        const bool station = p.kind == PointKind::Station || (size_t(i) < setupRows.size() && setupRows[size_t(i)] > 0);
        if (station) {
            QPointF triangle[3] = {{s.x(), s.y() - kStationSize},
                                   {s.x() - kStationSize, s.y() + kStationSize * 0.7},
                                   {s.x() + kStationSize, s.y() + kStationSize * 0.7}};
            painter.setPen(QPen(kStationColor.darker(130), 1));
            painter.setBrush(kStationColor);
            painter.drawPolygon(triangle, 3);
        } else if (p.kind == PointKind::Known) {
            painter.setPen(QPen(kKnownColor, 1.5));
            // The square is filled with the known colour at alpha 60 of 255 so points under it
            // still show.
            painter.setBrush(QColor(kKnownColor.red(), kKnownColor.green(), kKnownColor.blue(), 60));
            painter.drawRect(QRectF(s.x() - kKnownSize, s.y() - kKnownSize, 2 * kKnownSize, 2 * kKnownSize));
        }
    }

    // Names only when not dense and at most kNameLimit (4000) points are in the window.
    if (!frame.dense && frame.points <= PlanView::kNameLimit) {
        const QFontMetrics fm(painter.font());
        // The wider of the average character and the digit '0', so names of digits are not
        // measured too narrow.
        const double charWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance('0'));
        painter.setPen(Qt::black);
        for (int i : plan.labelledPoints(charWidth, fm.height())) {
            const SurveyPoint& p = points[size_t(i)];
            const QPointF s = at(plan, p);
            painter.drawText(QPointF(s.x() + 4, s.y() - fm.descent()), QString::fromStdString(p.name));
            ++frame.names;
        }
    }

    // An index outside the point list draws no ring.
    if (selected >= 0 && size_t(selected) < points.size()) {
        const QPointF s = at(plan, points[size_t(selected)]);
        painter.setPen(QPen(kSelectionColor, 2.5));
        painter.setBrush(Qt::NoBrush);
        const double reach = 2 * kSelectionRadius;
        // The ring is drawn only while its centre is within twice its radius of the window.
        if (s.x() > -reach && s.x() < w + reach && s.y() > -reach && s.y() < h + reach)
            painter.drawEllipse(s, kSelectionRadius, kSelectionRadius);
    }

    drawScaleBar(painter, plan);
    drawNorthArrow(painter, plan);
    return frame;
}

PlanView::PlanView(QWidget* parent) : QWidget(parent) {
    setObjectName("PlanView");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    m_fitButton = new QToolButton(this);
    m_fitButton->setObjectName("PlanFitButton");
    m_fitButton->setText("Показать всё");
    m_fitButton->setToolTip("Показать всё задание (Home)");
    m_fitButton->setStatusTip("Показать всё задание (Home)");
    // With no focus of its own the button leaves the keyboard with the plan, so Home and the zoom
    // keys keep working after a click on it.
    m_fitButton->setFocusPolicy(Qt::NoFocus);
    m_fitButton->move(6, 6);
    m_fitButton->resize(m_fitButton->sizeHint());
    connect(m_fitButton, &QToolButton::clicked, this, &PlanView::fitToJob);
}

void PlanView::setSource(Source compute) {
    m_source = std::move(compute);
    markChanged();
}

void PlanView::markChanged() {
    // The flag is cleared only by recompute, after the source has answered.
    m_changed = true;
    // A hidden plan costs nothing: it computes when it comes on the screen.
    if (isVisible()) update();
}

void PlanView::computeNow() {
    if (m_changed) recompute();
}

void PlanView::recompute() {
    SurveyResult survey;
    if (m_source) {
        try {
            std::optional<SurveyResult> now = m_source();
            // "Not now": returning before m_changed is cleared keeps the change pending, so the
            // next paint asks again and the old picture stays.
            if (!now) return;
            survey = std::move(*now);
        } catch (...) {
            survey = {};  // an unreadable job draws as an empty plan
        }
    }
    m_changed = false;
    // Scale and centre are read before setSurvey refits the model, so the view can be put back
    // afterwards.
    const double scale = m_plan.scale();
    const WorldPoint centre = m_plan.centre();
    m_plan.setViewport(width(), height());
    m_plan.setSurvey(survey);  // fits
    m_setupRows.assign(m_plan.points().size(), 0);
    // The first setup on a point wins; a later station set up on the same point leaves its entry
    // alone.
    for (const StationSetup& setup : survey.stations)
        if (setup.point >= 0 && size_t(setup.point) < m_setupRows.size() && m_setupRows[size_t(setup.point)] == 0)
            m_setupRows[size_t(setup.point)] = setup.row;
    // The cached selected index belonged to the old point list.
    m_selectedKnown = false;
    // No points: the next survey that has points keeps the fit setSurvey gives it.
    if (m_plan.points().empty()) {
        m_fitted = false;
        return;
    }
    // First survey with points: the fit from setSurvey stands.
    if (!m_fitted) {
        m_fitted = true;
        return;
    }
    // The person's zoom and place stay over a change of the grids.
    const ScreenPoint middle{m_plan.width() / 2, m_plan.height() / 2};
    // Restores the zoom: with the old scale 2 and the new 0.5, the factor is 4 about the middle.
    m_plan.zoomAbout(middle, scale / m_plan.scale());
    const WorldPoint now = m_plan.centre();
    // Moves the old centre back to the middle: the world y difference gives the horizontal shift
    // and the x difference the vertical one, each times the scale.
    m_plan.panBy((now.y - centre.y) * m_plan.scale(), (centre.x - now.x) * m_plan.scale());
}

void PlanView::fitToJob() {
    // Computes first so the fit covers the current grids and not a stale survey.
    computeNow();
    m_plan.setViewport(width(), height());
    m_plan.fitToJob();
    m_fitted = !m_plan.points().empty();
    update();
}

void PlanView::setSelectedRow(int row) {
    // The same row again keeps the cached point.
    if (row == m_selectedRow) return;
    m_selectedRow = row;
    m_selectedKnown = false;
    update();
}

// Found lazily and cached in the mutable fields until the row or the survey changes.
int PlanView::selectedPoint() const {
    if (!m_selectedKnown) {
        m_selectedKnown = true;
        m_selectedPoint = -1;
        // The first point computed from the row (a station observed as a
        // picket and placed again at its setup is the same spot).
        if (m_selectedRow > 0) {
            const auto& points = m_plan.points();
            // A known point matches only through a station set up on it; any other point matches
            // by its own row.
            for (size_t i = 0; i < points.size(); ++i)
                if ((points[i].kind != PointKind::Known && points[i].row == m_selectedRow) ||
                    setupRow(i) == m_selectedRow) {
                    m_selectedPoint = int(i);
                    break;
                }
        }
    }
    return m_selectedPoint;
}

void PlanView::paintEvent(QPaintEvent*) {
    // Pending changes are computed before drawing, so a hidden plan catches up when it is painted.
    computeNow();
    QPainter painter(this);
    m_lastFrame = drawPlan(painter, m_plan, selectedPoint(), m_setupRows);
}

// The model keeps its centre and scale; only the viewport size changes.
void PlanView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The centre stays where it was; the zoom too.
    m_plan.setViewport(width(), height());
}

void PlanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The viewport gets the real size before computing, so the fit in recompute uses it.
    m_plan.setViewport(width(), height());
    computeNow();
    // Shown for the first time with points: the whole job.
    if (!m_fitted && !m_plan.points().empty()) fitToJob();
}

void PlanView::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units: 240 gives 2 steps and a zoom of 1.25 squared, 1.5625; a negative
    // delta zooms out.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal wheel has no vertical delta and does nothing.
    if (steps == 0) return;
    const QPointF p = event->position();
    m_plan.zoomAbout({p.x(), p.y()}, std::pow(kWheelStep, steps));
    event->accept();
    update();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags or clicks; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragged = false;
    m_pressAt = m_lastAt = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    const QPoint now = event->position().toPoint();
    // Until the mouse has moved 3 pixels (Manhattan) from the press, the gesture is still a click.
    if (!m_dragged && (now - m_pressAt).manhattanLength() < kClickSlop) return;
    if (!m_dragged) setCursor(Qt::ClosedHandCursor);
    m_dragged = true;
    // Pans by the move since the last event, not since the press, so each step is applied once.
    m_plan.panBy(now.x() - m_lastAt.x(), now.y() - m_lastAt.y());
    m_lastAt = now;
    update();
}

void PlanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // A drag ends without a click.
    if (m_dragged) {
        unsetCursor();
        return;
    }
    const QPointF p = event->position();
    std::optional<int> hit = m_plan.pointAt({p.x(), p.y()}, kClickRadius);
    if (!hit) return;
    const auto& points = m_plan.points();
    // A known point's row is one of the coordinate grid: a station set up
    // on it leads to the station's row, a known point alone to none.
    auto rowOf = [&](size_t i) { return points[i].kind == PointKind::Known ? setupRow(i) : points[i].row; };
    // Known points report the row of a station set up on them, or 0.
    int row = rowOf(size_t(*hit));
    // The nearest point with a row within kClickRadius; the tie with row still 0 accepts a point
    // exactly at 6 pixels.
    if (row <= 0) {
        // A picket or station under the known point that pointAt named.
        double best = kClickRadius;
        for (size_t i = 0; i < points.size(); ++i) {
            if (rowOf(i) <= 0) continue;
            const QPointF s = at(m_plan, points[i]);
            const double d = std::hypot(s.x() - p.x(), s.y() - p.y());
            if (d < best || (d == best && row <= 0)) row = rowOf(i), best = d;
        }
    }
    // Only rows above 0 are reported.
    if (row > 0) emit rowClicked(row);
}

void PlanView::keyPressEvent(QKeyEvent* event) {
    const ScreenPoint middle{m_plan.width() / 2, m_plan.height() / 2};
    switch (event->key()) {
    case Qt::Key_Home: fitToJob(); return;
    case Qt::Key_Plus:
    // "=" zooms in too, since it is the unshifted key that "+" often shares.
    case Qt::Key_Equal: m_plan.zoomAbout(middle, kWheelStep); break;
    case Qt::Key_Minus: m_plan.zoomAbout(middle, 1 / kWheelStep); break;
    default: return QWidget::keyPressEvent(event);
    }
    update();
}
