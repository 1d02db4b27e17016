// RW5 raw files: one fixture per shape of record, each checked cell by cell
// with its coordinates and its import protocol.
#include "formats/rw5.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/format_fixture.h"

namespace ostrel {
namespace {

using test::Row;

class Rw5Test : public test::FormatTest {};

TEST_F(Rw5Test, EveryRecordShapeFillsTheGrids) {
    struct Case {
        const char* fixture;
        std::vector<Row> rows;
        std::vector<Row> points;
        std::vector<std::string> protocol;
        const char* job;
    };
    const Case cases[] = {
        // Feet, a note with commas, a comment line, LS after OC, a BD shot
        // that stands for the BK record before it, an unknown GPS record, SP.
        {"rw5/feet_station_backsight_shots.rw5",
         {{"1", "1", "", "", "", "", "", "1.524", "станция", "СТ"},
          {"2", "2", "лево", "0.00000", "90.00000", "30.480", "1.829", "-", "ориентир", "-"},
          {"3", "3", "лево", "45.30300", "89.59590", "15.240", "1.829", "-", "пикет", "KR,A"},
          {"4", "4", "право", "225.30300", "270.00010", "15.240", "1.829", "-", "пикет", "-"}},
         {{"1", "1", "1524.000", "1219.200", "рабочий", "30.480", "рабочий", "СТ"},
          {"2", "5", "1554.480", "1249.680", "рабочий", "30.785", "рабочий", "CP"}},
         {"Расстояния, высоты и координаты в футах пересчитаны в метры", "Записи GPS не прочитаны",
          "Всего сообщений : 2"},
         "JOB7"},
        // Gon, an instrument height before its set-up and one after the
        // first set-up's shots (both for the set-up that follows), a rod
        // height changed between shots, TR and BR, OC with coordinates.
        {"rw5/gon_metres_heights_around_setups.rw5",
         {{"1", "100", "", "", "", "", "", "1.450", "станция", "-"},
          {"2", "101", "лево", "90.00000", "90.00000", "12.345", "1.700", "-", "пикет", "-"},
          {"3", "200", "лево", "180.00000", "89.59597", "100.000", "2.000", "-", "пикет", "TRAV"},
          {"4", "200", "", "", "", "", "", "1.600", "станция", "-"},
          {"5", "100", "право", "0.00000", "270.00000", "100.000", "2.000", "-", "ориентир", "-"}},
         {{"1", "200", "10.000", "20.000", "рабочий", "-", "рабочий", "-"}},
         {"Углы в гонах пересчитаны в градусы, минуты и секунды", "Всего сообщений : 1"},
         ""},
        // BK before LS: the set-up still gets the instrument height, the
        // backsight row (its circle reading alone) the rod height.
        {"rw5/backsight_record_then_heights.rw5",
         {{"1", "1", "", "", "", "", "", "1.500", "станция", "-"},
          {"2", "2", "лево", "10.00000", "", "-", "1.700", "-", "ориентир", "-"},
          {"3", "3", "лево", "1.00000", "90.00000", "5.000", "1.700", "-", "пикет", "-"}},
         {},
         {},
         ""},
        // Values that are no numbers, a record with no fields, and unknown
        // kinds noted once each.
        {"rw5/odd_and_unknown_records.rw5",
         {{"1", "5", "лево", "", "", "-", "-", "-", "пикет", "-"},
          {"2", "", "лево", "", "", "-", "-", "-", "пикет", "-"}},
         {},
         {"Записи GPS не прочитаны", "Записи C2 не прочитаны", "Всего сообщений : 2"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(openFile(test::fixture(c.fixture)));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(ed.CoordGrid.enabled, !c.points.empty());
        if (!c.points.empty()) {
            EXPECT_EQ(coordRows(), c.points);
        }
        // Without a line of its own the load leaves the protocol window shut.
        EXPECT_EQ(ed.protocol.visible, !c.protocol.empty());
        if (!c.protocol.empty()) {
            EXPECT_EQ(ed.protocol.lines, c.protocol);
        }
        EXPECT_EQ(ed.JobName, c.job);
    }
}

// US survey feet scale every length; D.MMSS angles keep their value and
// are written with five decimals.
TEST_F(Rw5Test, UsSurveyFeet) {
    ASSERT_TRUE(openBytes("us.rw5",
                          "MO,UN2,AU0\r\n"
                          "OC,OP1,N 3937.000,E 0,EL-3937\r\n"
                          "LS,HI3.937,HR0\r\n"
                          "SS,OP1,FP2,AR359.5959,ZE90.0001,SD3937000\r\n"));
    EXPECT_EQ(rows(), (std::vector<Row>{{"1", "1", "", "", "", "", "", "1.200", "станция", "-"},
                                         {"2", "2", "лево", "359.59590", "90.00010", "1200000.000", "0.000", "-",
                                          "пикет", "-"}}));
    EXPECT_EQ(coordRows(),
              (std::vector<Row>{{"1", "1", "1200.000", "0.000", "рабочий", "-1200.000", "рабочий", "-"}}));
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "Расстояния, высоты и координаты в футах США пересчитаны в метры",
                                     "Всего сообщений : 1"}));
}

}  // namespace
}  // namespace ostrel
