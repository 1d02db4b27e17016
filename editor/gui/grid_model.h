// The grids on screen: a table model that reads an ostrel::TextGrid in place,
// the painting of its cells and a table view that stays quick on a million rows.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <set>
#include <string_view>
#include <QStringList>

#include "core/textgrid.h"

// Data rows of the grid (1 .. rowCount - 1) are the model's rows 0 .. n - 1;
// the header row is the horizontal header. Nothing is copied: the row count
// is taken at reset(), the cells are read when asked for.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `fixedColumns`: data columns that typing must not change.
    GridModel(ostrel::TextGrid& grid, std::set<int> fixedColumns, QObject* parent = nullptr);

    ostrel::TextGrid& grid() const { return m_grid; }
    // Takes the grid's current state after a core call: a new shape resets
    // the model, the same shape only marks every cell and header as changed.
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typed text goes to `onEdit` (the editor decides what it changes), or
    // straight into the cell when no handler is set.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void setEditHandler(std::function<void(int col, int row, std::string_view text)> onEdit) {
        m_onEdit = std::move(onEdit);
    }

    // The grid row of a model row and back.
    static int gridRow(int modelRow) { return modelRow + 1; }
    static int modelRow(int gridRow) { return gridRow - 1; }

private:
    ostrel::TextGrid& m_grid;
    std::set<int> m_fixedColumns;
    std::function<void(int, int, std::string_view)> m_onEdit;
    int m_rows = 0;
    int m_cols = 0;
};

// The column captions alone, for the grid's horizontal header. A header
// asks its model whether each column is selected to draw the section, and
// the selection model answers by walking every row of a column whose cells
// cannot be selected (the row numbers): a million rows on every repaint. This
// model has no rows, so the question costs nothing.
class GridHeaderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridHeaderModel(GridModel* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    GridModel* m_grid;
    int m_cols = 0;
};

// Background and text colours of the cells.
struct GridColors {
    QColor station{174, 255, 174};  // station rows
    QColor current{255, 255, 196};  // the current cell
    QColor evenRow{238, 238, 238};  // even data rows
};

class QAbstractItemView;

// Paints a cell: white or grey bands, station rows, the current cell, the
// row numbers on the button face; texts navy, faces "право" blue, row kinds red.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Measurements, Coordinates };
    GridDelegate(Kind kind, QAbstractItemView* view);

    void setColors(const GridColors& colors) { m_colors = colors; }
    const GridColors& colors() const { return m_colors; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Kind m_kind;
    QAbstractItemView* m_view;
    GridColors m_colors;
};

// A table view for the grids: fixed 18-pixel rows, no row header (column 0
// carries the numbers), columns sharing the width equally.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void setGridModel(GridModel* model);
    // Typical texts of the data columns (index = column), for their widths.
    void setSampleTexts(const QStringList& samples) { m_samples = samples; }
    GridModel* gridModel() const { return m_model; }
    // Re-reads the grid after a core call: shape, enabled state, current cell
    // and top row as the core holds them.
    void refresh();

signals:
    // The person made another cell current (grid column and grid row).
    void cellSelected(int col, int row);
    // The person dragged the number cell of grid row `from` onto row `to`.
    void rowDragged(int from, int to);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // One wheel step scrolls one row.
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitColumns();
    // The width column `col` needs for its header and its widest value.
    int neededWidth(int col) const;
    // Measures every column anew (m_needed).
    void measureColumns();
    void applyCurrent();

    GridModel* m_model = nullptr;
    GridHeaderModel* m_headerModel = nullptr;
    QStringList m_samples;
    // What each column needs, measured after the last command.
    std::vector<int> m_needed;
    bool m_applying = false;
    // The cell last reported by cellSelected.
    int m_reportedCol = -1;
    int m_reportedRow = -1;
    // The grid row whose number cell the person holds, 0 when none.
    int m_dragRow = 0;
};
