// The main window driven as a person drives it: commands through its actions,
// the answers of the file dialog and the message boxes scripted.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "Ugsi2gre.h"
#include "gridmodel.h"

namespace {

const std::string kThreePickets = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";

struct Shown {
    std::string title, text;
    ostrel::MsgIcon icon;
};

// Answers the open dialog with `path` and records every message box.
void script(TMainForm& form, const std::string& path, std::vector<Shown>& shown) {
    form.ui().openDialogHook = [path](const ostrel::FileDialogRequest& request) {
        ostrel::FileDialogResult r;
        r.accepted = true;
        r.path = path;
        r.filterIndex = 1;
        return r;
    };
    form.ui().messageBoxHook = [&shown](const std::string& title, const std::string& text,
                                        ostrel::MsgIcon icon, ostrel::MsgButtons) {
        shown.push_back({title, text, icon});
        return ostrel::MsgAnswer::Ok;
    };
}

QString cell(const GridModel* model, int dataRow, int col) {
    return model->data(model->index(dataRow - 1, col)).toString();
}

void expectThreePickets(const TMainForm& form) {
    EXPECT_EQ(form.windowTitle(), "Ostrel -> three_pickets.gsi");
    EXPECT_EQ(form.statusPanelText(0), " Всего станций: 0");
    EXPECT_EQ(form.statusPanelText(1), " Измерений: 3");
    // A GSI file holds no coordinates: their counter is left as it was.
    EXPECT_EQ(form.statusPanelText(2), "");
    const GridModel* m = form.measurementModel();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Гориз.угол");
    EXPECT_EQ(cell(m, 1, 0), "1");
    EXPECT_EQ(cell(m, 1, 1), "101");
    EXPECT_EQ(cell(m, 1, 3), "123.45278");
    EXPECT_EQ(cell(m, 2, 4), "89.30000");
    EXPECT_EQ(cell(m, 2, 5), "54.321");
    EXPECT_EQ(cell(m, 3, 2), "лево");
    EXPECT_EQ(cell(m, 3, 8), "пикет");
}

}  // namespace

TEST(MainWindow, OpenCommandLoadsGsiIntoTheMeasurementGridAlone) {
    TMainForm form;
    std::vector<Shown> shown;
    script(form, kThreePickets, shown);
    ASSERT_FALSE(form.measurementModel()->flags(form.measurementModel()->index(0, 1)) &
                 Qt::ItemIsEnabled);

    form.openAction()->trigger();

    EXPECT_TRUE(shown.empty());
    expectThreePickets(form);
    EXPECT_TRUE(form.measurementModel()->flags(form.measurementModel()->index(0, 1)) &
                Qt::ItemIsEditable);
    // No coordinates: the measurement grid fills the work area alone.
    EXPECT_FALSE(form.pageControl()->isEnabled());
    EXPECT_FALSE(form.pageControl()->isVisibleTo(&form));
    EXPECT_TRUE(form.measurementView()->isVisibleTo(&form));
}

TEST(MainWindow, MissingFileShowsTheMessageAndKeepsTheData) {
    // The start-up load names a file that is not there.
    const std::string missing = std::string(OSTREL_FIXTURES) + "/gsi/no_such_file.gsi";
    TMainForm form({missing});
    std::vector<Shown> shown;
    script(form, kThreePickets, shown);
    form.openAction()->trigger();
    ASSERT_TRUE(shown.empty());

    form.show();
    QElapsedTimer waited;
    waited.start();
    while (shown.empty() && waited.elapsed() < 5000) QApplication::processEvents();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Ошибка...");
    // The start-up name keeps the blank that joined the arguments.
    EXPECT_EQ(shown[0].text,
              " Файл [ " + missing + "  ] не найден или занят другой программой !");
    EXPECT_EQ(shown[0].icon, ostrel::MsgIcon::Error);
    expectThreePickets(form);
    form.close();
}
