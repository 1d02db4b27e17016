#include "gui/grid_model.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>
#include <QHeaderView>
#include <QPainter>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QWheelEvent>

#include "edit/editor.h"
#include "edit/interaction.h"
#include "gui/desktop.h"

GridModel::GridModel(ostrel::TextGrid& grid, std::set<int> fixedColumns, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_fixedColumns(std::move(fixedColumns)) {
    m_rows = grid.rowCount() - 1;
    m_cols = grid.colCount();
}

void GridModel::reset() {
    int rows = m_grid.rowCount() - 1;
    int cols = m_grid.colCount();
    if (rows == m_rows && cols == m_cols) {
        // The same shape: the cells and headers are read again when painted.
        // A reset would make the view forget its current cell, close an open
        // cell editor and rebuild its per-row state for a million rows.
        if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        if (cols > 0) emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
        return;
    }
    beginResetModel();
    m_rows = rows;
    m_cols = cols;
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // The grid may have changed shape since the last reset; cell() answers
    // "" outside the grid. A load never changes it while a repaint can come
    // (its progress lets events run): readers fill a grid of the load's own,
    // which moves in once the file is read.
    std::string_view text = m_grid.cell(index.column(), gridRow(index.row()));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    std::string_view text = m_grid.cell(section, 0);
    return shownText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !m_grid.enabled) return Qt::NoItemFlags;
    // The row numbers are fixed cells: never current, never typed into.
    if (index.column() == 0) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_fixedColumns.count(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    QByteArray utf8 = value.toString().toUtf8();
    std::string_view text(utf8.constData(), size_t(utf8.size()));
    if (m_onEdit)
        m_onEdit(index.column(), gridRow(index.row()), text);
    else
        m_grid.setCell(index.column(), gridRow(index.row()), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// --- header

GridHeaderModel::GridHeaderModel(GridModel* grid)
    : QAbstractTableModel(grid), m_grid(grid), m_cols(grid->columnCount()) {
    connect(grid, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    connect(grid, &QAbstractItemModel::modelReset, this, [this] {
        if (m_grid->columnCount() == m_cols) {
            if (m_cols > 0) emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
            return;
        }
        beginResetModel();
        m_cols = m_grid->columnCount();
        endResetModel();
    });
}

int GridHeaderModel::rowCount(const QModelIndex&) const { return 0; }

int GridHeaderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridHeaderModel::data(const QModelIndex&, int) const { return {}; }

QVariant GridHeaderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_grid->headerData(section, orientation, role);
}

// --- painting

namespace {

const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr int kTextIndent = 2;

}  // namespace

GridDelegate::GridDelegate(Kind kind, QAbstractItemView* view)
    : QStyledItemDelegate(view), m_kind(kind), m_view(view) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model) return QStyledItemDelegate::paint(painter, option, index);
    const ostrel::TextGrid& grid = model->grid();
    int r = GridModel::gridRow(index.row());
    int c = index.column();
    bool measurements = m_kind == Kind::Measurements;
    bool enabled = grid.enabled;

    QColor background = (r % 2) ? QColor(Qt::white) : m_colors.evenRow;
    if (measurements && grid.cell(ostrel::ColStatus, r) == ostrel::kStation)
        background = m_colors.station;
    if (enabled && index == m_view->currentIndex()) background = m_colors.current;
    if (c == 0) background = option.palette.color(QPalette::Button);
    painter->fillRect(option.rect, background);

    QColor text = kNavy;
    std::string_view cell = grid.cell(c, r);
    if (c == 0) {
        text = option.palette.color(QPalette::ButtonText);
    } else if (measurements) {
        if (c == ostrel::ColFace && cell == ostrel::kFaceRight) text = kBlue;
        else if (c == ostrel::ColStatus) text = kRed;
    } else if (c == 4 || c == 6) {  // the two status columns
        text = Qt::black;
    }
    if (!enabled) text = option.palette.color(QPalette::Disabled, QPalette::Text);

    if (cell.empty()) return;
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    QRect area = option.rect.adjusted(kTextIndent, 0, -kTextIndent, 0);
    Qt::Alignment align = (c <= 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    QString shown = QString::fromUtf8(cell.data(), qsizetype(cell.size()));
    shown = option.fontMetrics.elidedText(shown, Qt::ElideRight, area.width());
    painter->drawText(area, int(align), shown);
    painter->restore();
}

// --- view

namespace {

constexpr int kRowHeight = 18;
// What the equal share of the width leaves out: the grid's own border.
constexpr int kWidthReserve = 10;

}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_model && !m_applying) m_model->grid().topRow = value + 1;
    });
}

void GridView::setGridModel(GridModel* model) {
    m_model = model;
    setModel(model);
    m_headerModel = new GridHeaderModel(model);
    horizontalHeader()->setModel(m_headerModel);
    refresh();
}

void GridView::refresh() {
    if (!m_model) return;
    ostrel::TextGrid& grid = m_model->grid();
    int top = grid.topRow;
    m_applying = true;
    m_model->reset();
    setEnabled(grid.enabled);
    measureColumns();
    fitColumns();
    updateGeometries();
    verticalScrollBar()->setValue(top - 1);
    applyCurrent();
    m_applying = false;
    grid.topRow = verticalScrollBar()->value() + 1;
}

void GridView::applyCurrent() {
    const ostrel::TextGrid& grid = m_model->grid();
    QModelIndex current;
    if (grid.enabled && grid.row >= 1 && grid.row < grid.rowCount() && grid.col >= 1 &&
        grid.col < grid.colCount())
        current = m_model->index(GridModel::modelRow(grid.row), grid.col);
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    // A jump made by the core is a selection like the person's own.
    if (current.isValid() && (grid.col != m_reportedCol || grid.row != m_reportedRow)) {
        m_reportedCol = grid.col;
        m_reportedRow = grid.row;
        emit cellSelected(grid.col, grid.row);
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!m_model || m_applying || !current.isValid()) return;
    ostrel::TextGrid& grid = m_model->grid();
    grid.col = current.column();
    grid.row = GridModel::gridRow(current.row());
    m_reportedCol = grid.col;
    m_reportedRow = grid.row;
    emit cellSelected(grid.col, grid.row);
}

void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Another font: every width again.
    if (event->type() == QEvent::FontChange) {
        measureColumns();
        fitColumns();
    }
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

namespace {

// The text of a column that takes the most characters, the header not
// counted. One pass over the cells' lengths: cheap even for a million rows.
QString longestText(const ostrel::TextGrid& grid, int col) {
    size_t most = 0;
    int at = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        std::string_view cell = grid.cell(col, r);
        if (cell.size() <= most) continue;
        size_t chars = 0;  // UTF-8: count the lead bytes alone
        for (char b : cell) chars += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
        if (chars > most) {
            most = chars;
            at = r;
        }
    }
    std::string_view cell = grid.cell(col, at);
    return at > 0 ? QString::fromUtf8(cell.data(), qsizetype(cell.size())) : QString();
}

}  // namespace

int GridView::neededWidth(int col) const {
    const ostrel::TextGrid& grid = m_model->grid();
    QFontMetrics cellFont(font());
    QFontMetrics headerFont(horizontalHeader()->font());
    QStyleOptionHeader option;
    option.initFrom(horizontalHeader());
    option.text = m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    // The header as the style draws it: margins and frame included.
    int w = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), horizontalHeader()).width();
    w = std::max(w, headerFont.horizontalAdvance(option.text) + 12);
    // The widest of the sample, the longest value and as many digits.
    QString value = col == 0 ? QString::number(grid.rowCount()) : longestText(grid, col);
    int text = std::max({cellFont.horizontalAdvance(m_samples.value(col)), cellFont.horizontalAdvance(value),
                         cellFont.horizontalAdvance(QString(value.size(), QLatin1Char('0')))});
    return std::max(w, text + 2 * kTextIndent + 6);
}

void GridView::measureColumns() {
    m_needed.clear();
    if (!m_model) return;
    for (int c = 0; c < m_model->columnCount(); ++c) m_needed.push_back(neededWidth(c));
}

void GridView::fitColumns() {
    if (!m_model) return;
    int cols = m_model->columnCount();
    if (cols <= 0) return;
    // Each column its header and its widest value, as measured after the
    // last command (a resize does not read a million cells again); what is
    // left of the width is shared out equally. A grid wider than the view
    // scrolls sideways, it never cuts a column.
    if (int(m_needed.size()) != cols) measureColumns();
    const std::vector<int>& needed = m_needed;
    int total = 0;
    for (int w : needed) total += w;
    // The vertical scroll bar takes its part of the width once the rows
    // outgrow the view, whether or not it shows yet.
    int available = contentsRect().width() - kWidthReserve;
    int rowsHeight = m_model->rowCount() * verticalHeader()->defaultSectionSize();
    if (rowsHeight > contentsRect().height() - horizontalHeader()->height())
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int extra = std::max(0, available - total) / cols;
    for (int c = 0; c < cols; ++c) horizontalHeader()->resizeSection(c, needed[size_t(c)] + extra);
}

// Rows move by dragging their number cell (column 0) onto another row.
void GridView::mousePressEvent(QMouseEvent* event) {
    m_dragRow = 0;
    QModelIndex at = indexAt(event->position().toPoint());
    if (m_model && m_model->grid().enabled && event->button() == Qt::LeftButton && at.isValid() &&
        at.column() == 0)
        m_dragRow = GridModel::gridRow(at.row());
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragRow > 0) {
        setCursor(Qt::SizeVerCursor);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    int from = m_dragRow;
    m_dragRow = 0;
    unsetCursor();
    QTableView::mouseReleaseEvent(event);
    if (from <= 0 || event->button() != Qt::LeftButton) return;
    QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) return;
    int to = GridModel::gridRow(at.row());
    if (to != from) emit rowDragged(from, to);
}

void GridView::wheelEvent(QWheelEvent* event) {
    int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + ostrel::wheelScrollLines(delta));
    event->accept();
}
