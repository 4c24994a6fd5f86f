// Golden screens of the table operations: a question on row 25 over the table, a Find that
// missed, and the table after a Find that scrolled to its cell.
#include "common/golden.h"

#include <gtest/gtest.h>

#include "ops_fixture.h"

namespace tableops_test {
namespace {

using namespace spreadma;

class OpsScreens : public OpsTest {
 protected:
  void SomeStudies() {
    Put(TableData::Fresh(100));
    Cell(2, kD, 0.5f);
    Cell(2, kN, 40.0f);
    Cell(3, kT, 2.5f, kDerived);
    Cell(3, kF, 6.25f, kComputed);
    Cell(60, kZ, 1.25f);
  }
};

TEST_F(OpsScreens, FillQuestion) {
  SomeStudies();
  CursorTo(2, kD);
  be.Ext(scan::kF5).Type("y");
  EXPECT_FALSE(Run());
  EXPECT_GOLDEN(con.screen(), "spreadma/ops/fill_question.golden");
}

TEST_F(OpsScreens, FindMiss) {
  SomeStudies();
  CursorTo(3, kT);
  be.Ext(scan::kF4).Type("9\r");
  EXPECT_FALSE(Run());
  EXPECT_GOLDEN(con.screen(), "spreadma/ops/find_miss.golden");
}

TEST_F(OpsScreens, FindScrolled) {
  SomeStudies();
  CursorTo(1, kP);
  be.Ext(scan::kF4).Type("1.25\r");
  EXPECT_FALSE(Run());
  EXPECT_GOLDEN(con.screen(), "spreadma/ops/find_scrolled.golden");
}

}  // namespace
}  // namespace tableops_test
