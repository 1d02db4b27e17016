// Texts that a window cuts: each label, button, tab, header section, menu
// title and the window title measured by QFontMetrics against the width the
// widget gives it. Shared by the editor's and the link's window tests.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace textfit {

inline QString plain(QString text) {
    text.remove('&');
    return text;
}

// One line per text that does not fit: "what: text (needs N, has M)".
inline QStringList cutTexts(QWidget* window) {
    QStringList cut;
    auto report = [&cut](const QWidget* w, const QString& text, int needs, int has) {
        if (needs > has)
            cut << QString("%1 %2: \"%3\" needs %4, has %5")
                       .arg(w->metaObject()->className(), w->objectName(), text)
                       .arg(needs)
                       .arg(has);
    };
    // The title shares its bar with the window's icon and buttons.
    const int titleRoom =
        window->width() - 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    report(window, window->windowTitle(), QFontMetrics(window->font()).horizontalAdvance(window->windowTitle()),
           titleRoom);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (label->wordWrap()) {
                report(label, label->text(), label->heightForWidth(label->contentsRect().width()),
                       label->contentsRect().height());
                continue;
            }
            for (const QString& line : label->text().split('\n'))
                report(label, line, fm.horizontalAdvance(plain(line)), room);
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            // The tool bar's extension button shows only for buttons that
            // did not fit.
            if (tool->objectName() == "qt_toolbar_ext_button") report(tool, "»", 1, 0);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            report(button, plain(button->text()), button->sizeHint().width(), button->width());
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            if (box->isEditable() || box->currentText().isEmpty()) continue;
            QStyleOptionComboBox option;
            option.initFrom(box);
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            report(box, box->currentText(), fm.horizontalAdvance(box->currentText()), field.width());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                report(tabs, tabs->tabText(i), QFontMetrics(tabs->font()).horizontalAdvance(plain(tabs->tabText(i))) + 8,
                       tabs->tabRect(i).width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model()) continue;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i)) continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                report(header, text, fm.horizontalAdvance(text) + 8, header->sectionSize(i));
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible()) continue;
                report(bar, plain(a->text()), fm.horizontalAdvance(plain(a->text())),
                       bar->actionGeometry(a).width());
            }
        }
    }
    return cut;
}

// The cut texts as one text, empty when none is cut.
inline std::string cut(QWidget* window) { return cutTexts(window).join("\n").toStdString(); }

// Runs `check` at the application's font and at a font one size larger.
template <class F>
void atBothFontSizes(F&& check) {
    const QFont normal = QApplication::font();
    for (int step : {0, 1}) {
        QFont font = normal;
        if (font.pointSize() > 0) font.setPointSize(font.pointSize() + step);
        else font.setPixelSize(font.pixelSize() + step);
        QApplication::setFont(font);
        check(step);
    }
    QApplication::setFont(normal);
}

}  // namespace textfit
