#include "gui/protocol_window.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/protocol.h"

namespace {

constexpr int kOuterWidth = 210;
constexpr int kOuterHeight = 411;
constexpr int kLineHeight = 13;

// Every line the same fixed height.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kLineHeight);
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
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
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
        if (index.isValid()) emit lineClicked(index.row());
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

bool ProtocolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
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
    resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
    if (QScreen* s = screen()) move(s->availableGeometry().topLeft());
}
