// Undo and redo of every kind of change, run by their keys through the real editing loop: the
// whole table (values bit for bit, flags, row count) and DataSaved before and after each step.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "ops_fixture.h"
#include "spreadma/shell_interface.h"
#include "spreadma/undo_keys.h"

namespace tableops_test {
namespace {

using namespace spreadma;

const std::string kCtrlZ(1, static_cast<char>(console::key::kCtrlZ));
const std::string kCtrlY(1, static_cast<char>(console::key::kCtrlY));
const std::string kEscape(1, '\x1b');

// Rows 1-5 hold studies (t = row, N = 10 row, typed), row 2 with a label and a further column,
// row 4 with a label; row 7 holds flags without values.
TableData Studies(int rows = 100) {
  TableData data = TableData::Fresh(rows);
  for (int r = 1; r <= 5; ++r) {
    data.values[r][kT] = static_cast<float>(r) + 0.1f;
    data.origins[r][kT] = kTyped;
    data.values[r][kN] = static_cast<float>(10 * r);
    data.origins[r][kN] = kTyped;
    data.values[r][kZ] = -0.0f;  // a negative zero must come back as itself
  }
  data.origins[7][kD] = kDerived;
  data.extra_names = {"year"};
  data.MutableText(2).SetLabel("Smith 2001");
  data.MutableText(2).SetExtra(0, "2001");
  data.MutableText(4).SetLabel("Lee, K.");
  return data;
}

// The whole table and DataSaved, compared bit for bit.
struct State {
  TableData data;
  int saved = 0;
};

bool SameTexts(const TableData& a, const TableData& b) {
  for (int r = 0; r <= a.MaxRows(); ++r) {
    if (!(a.CopyRow(r).text == b.CopyRow(r).text)) return false;
  }
  return a.extra_names == b.extra_names;
}

bool SameBits(const TableData& a, const TableData& b) {
  if (a.values.size() != b.values.size() || a.origins.size() != b.origins.size()) return false;
  if (!SameTexts(a, b)) return false;
  return std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(ValueRow)) == 0 &&
         std::memcmp(a.origins.data(), b.origins.data(), a.origins.size() * sizeof(OriginRow)) ==
             0 &&
         std::memcmp(a.results.data(), b.results.data(), sizeof a.results) == 0;
}

class Undo : public OpsTest {
 public:
  State Now() { return {table.Model().data(), shared.DataSaved}; }
  void ExpectState(const State& want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(SameBits(table.Model().data(), want.data));
    EXPECT_EQ(shared.DataSaved, want.saved);
    EXPECT_EQ(shared.MaxRows, want.data.MaxRows());
  }
  // Presses the keys in the table and turns to the menu (Escape).
  void Keys(const std::function<void()>& script) {
    script();
    be.Key(kEscape);
    ASSERT_TRUE(Run());
  }
  void Press(const std::string& key) {
    Keys([&] { be.Key(key); });
  }
};

struct Case {
  const char* name;
  int row, column;
  std::function<void(Undo&)> prepare;  // beyond the studies and the cursor
  std::function<void(Undo&)> action;   // the keys of the change
  const char* status;                  // the status line after the undo
};

// Each change undone gives back the table before it, redone the table after it, undone again
// the table before it; the data is saved again when the undo reaches the saved state.
TEST_F(Undo, EveryKindOfChangeUndoesAndRedoesBitForBit) {
  auto keys = [](std::function<void(console::HeadlessBackend&)> f) {
    return [f](Undo& t) { f(t.be); };
  };
  auto nothing = [](Undo&) {};
  const Case cases[] = {
      {"typed entry with its conversion", 3, kP, nothing, keys([](auto& b) { b.Type(".01\r"); }),
       "Undone: entry in row 3, p"},
      {"typed entry refused", 3, kR, nothing, keys([](auto& b) { b.Type("7\r").Key("\r"); }),
       "Undone: entry in row 3, r"},
      {"F2 edit", 2, kT, nothing, keys([](auto& b) { b.Ext(scan::kF2).Type("9\r"); }),
       "Undone: edit in row 2, t"},
      {"paste", 4, kD,
       [](Undo& t) {
         t.table.Model().cell_clipboard() = {0.25f, kTyped};
       },
       keys([](auto& b) { b.Ext(scan::kInsert); }), "Undone: paste in row 4, d"},
      {"cut", 2, kT, nothing, keys([](auto& b) { b.Ext(scan::kDelete); }),
       "Undone: cut in row 2, t"},
      {"F5 fill", 1, kT, nothing, keys([](auto& b) { b.Ext(scan::kF5).Type("yy"); }),
       "Undone: fill of column t"},
      {"F12 erase column", 3, kN, nothing, keys([](auto& b) { b.Ext(scan::kF12).Type("y"); }),
       "Undone: erase of column N"},
      {"F11 erase rows", 2, kT, nothing, keys([](auto& b) { b.Ext(scan::kF11).Type("y"); }),
       "Undone: erase from row 2 down"},
      {"F7 delete row (its label and further column too)", 2, kT, nothing,
       keys([](auto& b) { b.Ext(scan::kF7); }), "Undone: delete of row 2"},
      {"study label", 3, kT, nothing, keys([](auto& b) { b.Key("\x05").Type("Ng\r"); }),
       "Undone: label of row 3"},
      {"label changed over an old one", 4, kT, nothing,
       keys([](auto& b) { b.Key("\x05").Ext(scan::kEnd).Type(" et al.\r"); }),
       "Undone: label of row 4"},
      {"F8 insert row (the flags-only last row falls off)", 3, kT,
       [](Undo& t) {
         t.Cell(100, kF, BlankValue, kDerived);
         t.table.Model().row_clipboard()[kR] = 0.5f;
       },
       keys([](auto& b) { b.Ext(scan::kF8); }), "Undone: insert at row 3"},
      {"F8 insert row growing the table", 3, kT,
       [](Undo& t) {
         t.Cell(100, kF, 4.0f);
         t.table.Model().row_clipboard_origins()[kF] = kDerived;
       },
       keys([](auto& b) { b.Ext(scan::kF8); }), "Undone: insert at row 3"},
      {"a pasted block", 3, kZ, nothing,
       keys([](auto& b) { b.Push(console::Event::Paste("1.96\t30\n1.5\t40\n")); }),
       "Undone: paste in rows 3-4"},
      {"a pasted block that adds rows", 99, kT, nothing,
       keys([](auto& b) { b.Push(console::Event::Paste("1\n2\n3\n")).Key("y"); }),
       "Undone: paste in rows 99-101"},
      {"Delete then F10 are two steps: the paste undone", 2, kD,
       [](Undo& t) {
         t.Cell(1, kD, 0.75f);
         t.CursorTo(1, kD);
         t.Keys([&t] { t.be.Ext(scan::kDelete); });
         t.CursorTo(2, kD);
       },
       keys([](auto& b) { b.Ext(scan::kF10); }),
       "Undone: paste in row 2, d   Undo: cut in row 1, d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Studies());
    CursorTo(c.row, c.column);
    shared.DataSaved = 1;
    c.prepare(*this);
    const State before = Now();
    Keys([&] { c.action(*this); });
    const State after = Now();
    ASSERT_FALSE(SameBits(before.data, after.data));
    EXPECT_EQ(after.saved, 0);
    Press(kCtrlZ);
    EXPECT_EQ(Status(), c.status);
    ExpectState(before, "undone");
    Press(kCtrlY);
    ExpectState(after, "redone");
    Press(kCtrlZ);
    ExpectState(before, "undone again");
  }
}

TEST_F(Undo, InsertDialogResultIsOneStep) {
  Put(Studies());
  CursorTo(6, kT);
  shared.DataSaved = 1;
  const State before = Now();
  shared.TableCommand = command::kInsertChiSquare;
  be.Type("30\t20\r").Key(kEscape);
  ASSERT_TRUE(Run(command::kInsertChiSquare));
  ASSERT_EQ(Origin(6, kX2), kDerived);
  const State after = Now();
  be.Key(kCtrlZ).Key(kEscape);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(), "Undone: X² from counts in row 6");
  ExpectState({before.data, 1}, "undone");
  Run(command::kRedo);
  ExpectState(after, "redone with Edit > Redo");
  Run(command::kUndo);
  ExpectState({before.data, 1}, "undone with Edit > Undo");
}

TEST_F(Undo, InsertTKeepsItsNInTheSameStep) {
  Put(Studies());
  CursorTo(8, kP);
  const State before = Now();
  be.Ext(scan::kUp).Key("\r").Type("-1.5\t2\t17\r").Key(kEscape);
  ASSERT_TRUE(Run(command::kInsertT));
  ASSERT_EQ(Value(8, kN), 18.0f);
  Press(kCtrlZ);
  EXPECT_EQ(Status(), "Undone: t from means in row 8");
  ExpectState(before, "undone");
  EXPECT_EQ(table.Model().history().UndoCount(), 0u);
}

// A result from the viewer's list goes into the cursor's row as one step (N, then the
// statistic and its conversion).
TEST_F(Undo, ResultEnteredFromTheViewerIsOneStep) {
  Put(Studies());
  CursorTo(9, kP);
  Run();
  const State before = Now();
  EXPECT_EQ(table.EnterAtCursorRow({{kN, 50.0f}, {kF, 5.2f}}), 9);
  ASSERT_EQ(Value(9, kN), 50.0f);
  Press(kCtrlZ);
  EXPECT_EQ(Status(), "Undone: reported result in row 9");
  ExpectState(before, "undone");
  EXPECT_EQ(View().cursor_row, 9);
}

TEST_F(Undo, NothingToUndoBeepsAndSaysSo) {
  Put(Studies());
  const int bells = be.Bells();
  Press(kCtrlZ);
  EXPECT_EQ(Status(), "Nothing to undo");
  EXPECT_EQ(be.Bells(), bells + 1);
  Press(kCtrlY);
  EXPECT_EQ(Status(), "Nothing to redo");
  EXPECT_EQ(changes, 0);
}

TEST_F(Undo, AltBackspaceUndoesAndTheStatusNamesTheNextStep) {
  Put(Studies());
  CursorTo(12, kT);
  Keys([&] { be.Type("2").Ext(scan::kDown).Type("3\r"); });  // rows 12 and 13
  EXPECT_EQ(UndoMenuStatus(table.Model().history()), "Undo: entry in row 13, t");
  Keys([&] { be.Ext(scan::kAltBackspace); });
  EXPECT_EQ(Status(), "Undone: entry in row 13, t   Undo: entry in row 12, t");
  EXPECT_EQ(View().cursor_row, 13);
  EXPECT_EQ(Value(13, kT), BlankValue);
  EXPECT_EQ(UndoMenuStatus(table.Model().history()),
            "Undo: entry in row 12, t   Redo: entry in row 13, t");
  Press(kCtrlY);
  EXPECT_EQ(Status(), "Redone: entry in row 13, t");
}

// Undoing to the state last saved marks it saved (the observer hears kSaved); one step on
// from there it is unsaved again. A failed save leaves no state marked saved.
TEST_F(Undo, BackToTheSavedStateIsSaved) {
  Put(Studies());
  std::vector<DataChange> kinds;
  table.SetChangeObserver([&](DataChange k) { kinds.push_back(k); });
  shared.DataSaved = 1;
  CursorTo(1, kP);
  Keys([&] { be.Type(".2\r").Type(".3\r"); });
  EXPECT_EQ(shared.DataSaved, 0);
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 0);
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 1);
  EXPECT_EQ(kinds.back(), DataChange::kSaved);
  Press(kCtrlY);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(kinds.back(), DataChange::kEdited);
  // A new step after undoing leaves the saved state behind for good.
  Press(kCtrlZ);
  CursorTo(3, kP);
  Keys([&] { be.Type(".4\r"); });
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 1);  // row 3's entry undone: the saved table again
  // A save that fails (no such directory): no state is the saved one any more.
  shared.DataFileName = "/nonexistent-ostrelan-directory/studies.OL";
  be.Key("\r").Key(kEscape);  // the box that tells why
  ASSERT_TRUE(Run(command::kSave));
  EXPECT_EQ(shared.DataSaved, 0);
  Press(kCtrlY);
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(table.Model().history().UndoCount(), 0u);
}

// An Escape that cancels an entry marks the data unsaved without a step; the saved state is
// still the one to come back to.
TEST_F(Undo, CancelledEntryIsNoStep) {
  Put(Studies());
  shared.DataSaved = 1;
  CursorTo(1, kP);
  Keys([&] { be.Type(".2").Key(kEscape); });
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(table.Model().history().UndoCount(), 0u);
  Keys([&] { be.Type(".2\r"); });
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 1);
}

// Ctrl+Z in the middle of typing a number takes the typing back, as Escape does; the step
// before it stays the one to undo. Alt+Backspace there is the field's Backspace.
TEST_F(Undo, UndoKeyWhileTypingCancelsTheTyping) {
  Put(Studies());
  CursorTo(1, kP);
  Keys([&] { be.Type(".2\r"); });
  Keys([&] { be.Type(".3").Key(kCtrlZ); });
  EXPECT_FLOAT_EQ(Value(1, kP), 0.2f);
  EXPECT_EQ(table.Model().history().UndoCount(), 1u);
  Keys([&] { be.Type(".35").Ext(scan::kAltBackspace).Type("\r"); });
  EXPECT_FLOAT_EQ(Value(1, kP), 0.3f);
  EXPECT_EQ(table.Model().history().UndoCount(), 2u);
}

TEST_F(Undo, F3AfterTheSaveLeavesNoWayBackToSaved) {
  Put(Studies());
  shared.DataSaved = 1;
  CursorTo(1, kP);
  Keys([&] { be.Type(".2\r").Ext(scan::kF3); });
  Press(kCtrlZ);
  EXPECT_EQ(shared.DataSaved, 0);
}

TEST_F(Undo, ALoadClearsTheHistory) {
  Put(Studies());
  CursorTo(1, kP);
  Keys([&] { be.Type(".2\r"); });
  EXPECT_EQ(table.Model().history().UndoCount(), 1u);
  Put(Studies());
  EXPECT_EQ(table.Model().history().UndoCount(), 0u);
  table.Model().Create(100);
  EXPECT_EQ(table.Model().history().UndoCount(), 0u);
}

// A thousand steps undone one after another by a held key: each one back, none left over.
TEST_F(Undo, AThousandStepsAndTheOldestDropped) {
  Put(TableData::Fresh(2000));
  CursorTo(1, kT);
  Keys([&] {
    for (int i = 0; i < 1005; ++i) be.Type("1").Ext(scan::kDown);
  });
  EXPECT_EQ(Value(1005, kT), 1.0f);
  EXPECT_EQ(table.Model().history().UndoCount(), UndoHistory::kMaxSteps);
  Keys([&] {
    for (int i = 0; i < 1001; ++i) be.Key(kCtrlZ);
  });
  EXPECT_EQ(Status(), kOldestStepsDropped);
  EXPECT_EQ(Value(6, kT), BlankValue);
  EXPECT_EQ(Value(5, kT), 1.0f);
  Press(kCtrlZ);
  EXPECT_EQ(Status(), kNothingToUndo);
}

}  // namespace
}  // namespace tableops_test
