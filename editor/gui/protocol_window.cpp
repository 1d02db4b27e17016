#include "gui/protocol_window.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/protocol.h"

namespace {

constexpr int kOuterWidth = 210;
constexpr int kOuterHeight = 411;
constexpr int kLineHeight = 13;
// The window widens for long lines up to this part of the screen.
constexpr int kMostScreenPart = 2;

// Every line the same height: 13 pixels, or the font's own where it is
// taller, so that no line is cut at the bottom.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(kLineHeight, option.fontMetrics.height() + 1));
        return size;
    }
};

}  // namespace

// The protocol's lines as a list, read from the core without a copy: a check
// of a large job may report hundreds of thousands of lines.
class ProtocolListModel : public QAbstractListModel {
public:
    ProtocolListModel(const ostrel::Protocol& protocol, QObject* parent)
        : QAbstractListModel(parent), m_protocol(protocol) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_protocol.lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return QString::fromStdString(m_protocol.lines[size_t(index.row())]);
    }
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const ostrel::Protocol& m_protocol;
};

ProtocolWindow::ProtocolWindow(ostrel::Protocol& protocol, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_protocol(protocol) {
    setObjectName("ProtocolWindow");
    setWindowTitle(QString::fromStdString(std::string(ostrel::kExportProtocolCaption)));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(kOuterWidth, kOuterHeight);

    m_model = new ProtocolListModel(protocol, this);
    m_list = new QListView(this);
    m_list->setObjectName("ListBoxErr");
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LineDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    m_list->setPalette(pal);
    m_list->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        emit lineClicked(index.row());
        emit lineActivated();
    });
    // The arrow keys choose a line as a click does. A mouse press moves the
    // current line too; its click reports it, once.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_refreshing || !current.isValid()) return;
                if (QApplication::mouseButtons() != Qt::NoButton) return;
                emit lineClicked(current.row());
            });
}

void ProtocolWindow::refresh() {
    m_refreshing = true;
    setWindowTitle(QString::fromStdString(m_protocol.caption.empty()
                                              ? std::string(ostrel::kExportProtocolCaption)
                                              : m_protocol.caption));
    m_model->reload();
    m_refreshing = false;
    fitWidth();
    if (m_protocol.visible) {
        if (!isVisible()) show();
    } else {
        hide();
    }
}

void ProtocolWindow::setMainWindowMaximized(bool maximized) {
    bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop == maximized) return;
    // Changing the flag takes the window down; put it back where it was.
    QRect place = geometry();
    bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, maximized);
    setGeometry(place);
    if (shown) show();
}

void ProtocolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProtocolWindow::fitWidth() {
    // The longest line by its characters; all lines are of one kind.
    size_t longest = 0;
    QString widest = windowTitle();
    for (const std::string& line : m_protocol.lines)
        if (line.size() > longest) {
            longest = line.size();
            widest = QString::fromStdString(line);
        }
    const QFontMetrics list(m_list->font());
    const int border = 2 * m_list->frameWidth() + 8;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    int lines = list.horizontalAdvance(widest) + border + bar;
    // The title shares its bar with the window's buttons.
    int title = QFontMetrics(font()).horizontalAdvance(windowTitle()) +
                4 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    int wanted = std::max({lines, title, m_designedWidth});
    if (QScreen* s = screen()) wanted = std::min(wanted, s->availableGeometry().width() / kMostScreenPart);
    if (wanted > width()) resize(wanted, height());
}

bool ProtocolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Enter on a line goes to its cell, with the keyboard.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_list->currentIndex().isValid()) {
            emit lineClicked(m_list->currentIndex().row());
            emit lineActivated();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProtocolWindow::closeEvent(QCloseEvent* event) {
    m_protocol.visible = false;
    event->accept();
}

void ProtocolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    // 210 by 411 outside, title bar and border included, in the top-left
    // corner of the screen; afterwards the person may move it.
    QSize frame = frameGeometry().size() - size();
    m_designedWidth = kOuterWidth - frame.width();
    resize(m_designedWidth, kOuterHeight - frame.height());
    fitWidth();
    if (QScreen* s = screen()) move(s->availableGeometry().topLeft());
}
