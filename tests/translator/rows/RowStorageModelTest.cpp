// A two-level row storage driven by random steps beside a plain model of what it must hold: a
// map from key to the row's values and state, and the count of rows it remembers as deleted.
// Every step is a put with one of the put actions, a key change with or without overwrite, a
// plain write, a delete, taking a row out and putting it back, putting a stored row again, a
// key write to a deleted row, a collapse or an expand; after each one the storage must agree
// with the model row by row, its sub-totals with the model's sums, and its presentation list
// (read as the step left it) with the list rebuilt from the tree. Some runs order a level by
// the amounts, so that plain writes move rows in the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator::testing {
namespace {

using platform::rtl::TStringList;
using Key = std::pair<std::string, int>;

struct ModelRow {
  double Amount;
  std::string Note;
  TRowState State;
};

class RowStorageModel : public ::testing::Test {
 public:  // the steps are picked through member pointers
  RowStorageModel()
      : Name("ModelName", GetStringType(4, true)),
        Number("ModelNumber", IntegerType),
        Amount("ModelAmount", DoubleType),
        Note("ModelNote", GetStringType(8, true)) {
    Amount.IsAggregable = true;
    Table = TDataTable::CreateTable("Model", nullptr, {&Name, &Number}, {&Amount, &Note});
    Storage = std::make_unique<TRowStorage>(Table.get());
  }
  ~RowStorageModel() override {
    Storage.reset();
    Table.reset();
  }

  // ---- Random choices.
  int Below(int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); }
  Key AnyKey() { return {std::string(1, static_cast<char>('a' + Below(4))), Below(6)}; }
  std::string AnyNote() {
    return Below(4) == 0 ? "" : std::string(1, static_cast<char>('p' + Below(3)));
  }
  double AnyAmount() { return Below(9); }
  // A key the model holds (the model must not be empty).
  Key HeldKey() {
    auto It = Model.begin();
    std::advance(It, Below(static_cast<int>(Model.size())));
    return It->first;
  }

  TDataRow* Located(const Key& K) {
    return static_cast<TDataRow*>(Storage->LocateRow({K.first, std::to_string(K.second)}));
  }
  // A row leaving its key for good is deleted by its state: kept, or freed.
  void Leaves(const ModelRow& Row) {
    if (Row.State == rsUnchanged || Row.State == rsModified) ++Deleted;
  }

  // ---- Steps: each one does it to the storage and to the model, and checks the answer.
  void PutStep() {
    const Key K = AnyKey();
    const ModelRow New{AnyAmount(), AnyNote(), rsInserted};
    const TPutAction Action = static_cast<TPutAction>(Below(paReinsert));
    auto Row = std::make_unique<TDataRow>(Table.get());
    Row->SetFieldValue(&Name, StringValue(K.first));
    Row->SetFieldValue(&Number, IntegerValue(K.second));
    Row->SetFieldValue(&Amount, DoubleValue(New.Amount));
    Row->SetFieldValue(&Note, StringValue(New.Note));
    const TPutResult Result = Storage->PutRow(Row.get(), Action);
    if (!FailedPutResults.Contains(Result)) Row.release();

    TPutResult Expected = prOk;
    auto Present = Model.find(K);
    if (Present == Model.end()) {
      Model[K] = New;
    } else {
      ModelRow& Old = Present->second;
      ModelRow Merged = New;
      Merged.Amount += Old.Amount;
      switch (Action) {
        case paInsert:
          Expected = prKeyConflict;
          break;
        case paReplace:
          Expected = prKeyOverwrited;
          break;
        case paReplaceIfChanged:
          Expected =
              New.Amount != Old.Amount || New.Note != Old.Note ? prKeyOverwrited : prCannotAdd;
          break;
        case paAddValues:
          Expected = New.Note == Old.Note ? prRowsAdded : prCannotAdd;
          break;
        case paAddFillEmpty:
          if (New.Note.empty()) Merged.Note = Old.Note;
          Expected = prRowsAdded;
          break;
        case paAddKeepOld:
          Merged.Note = Old.Note;
          Expected = prRowsAdded;
          break;
        default:  // paAddKeepNew
          Expected = prRowsAdded;
          break;
      }
      if (Expected == prKeyOverwrited || Expected == prRowsAdded) {
        Leaves(Old);
        Old = Expected == prRowsAdded ? Merged : New;
      }
    }
    ASSERT_EQ(Result, Expected) << "put " << K.first << K.second << " action " << Action;
  }

  void KeyChangeStep() {
    const Key From = HeldKey();
    Key To = From;
    const bool OnName = Below(2) == 0;
    if (OnName)
      To.first = AnyKey().first;
    else
      To.second = AnyKey().second;
    const TSetAction Action = Below(2) == 0 ? saNoOverwrite : saOverwrite;
    TDataRow* Row = Located(From);
    ASSERT_NE(Row, nullptr);
    const TSetResult Result = OnName
                                  ? Row->SetFieldValueEx(&Name, StringValue(To.first), Action)
                                  : Row->SetFieldValueEx(&Number, IntegerValue(To.second), Action);

    TSetResult Expected = srOk;
    if (To != From) {
      auto Target = Model.find(To);
      if (Target != Model.end() && Action == saNoOverwrite) {
        Expected = srKeyConflict;
      } else {
        if (Target != Model.end()) {
          Expected = srKeyOverwrited;
          Leaves(Target->second);
        }
        ModelRow Moved = Model[From];
        Leaves(Moved);  // its copy at the old key
        Moved.State = rsInserted;
        Model.erase(From);
        Model[To] = Moved;
      }
    }
    ASSERT_EQ(Result, Expected) << From.first << From.second << " to " << To.first << To.second;
  }

  void WriteStep() {
    const Key K = HeldKey();
    ModelRow& Row = Model[K];
    const bool OnAmount = Below(2) == 0;
    const double NewAmount = AnyAmount();
    const std::string NewNote = AnyNote();
    TDataRow* Stored = Located(K);
    ASSERT_NE(Stored, nullptr);
    const TSetResult Result =
        OnAmount ? Stored->SetFieldValueEx(&Amount, DoubleValue(NewAmount), saNoOverwrite)
                 : Stored->SetFieldValueEx(&Note, StringValue(NewNote), saNoOverwrite);
    ASSERT_EQ(Result, srOk);
    const bool Changed = OnAmount ? NewAmount != Row.Amount : NewNote != Row.Note;
    if (OnAmount)
      Row.Amount = NewAmount;
    else
      Row.Note = NewNote;
    if (Changed && Row.State == rsUnchanged) Row.State = rsModified;
  }

  void DeleteStep() {
    const Key K = HeldKey();
    Located(K)->Delete(true);
    Leaves(Model[K]);
    Model.erase(K);
  }

  // A row taken out of the tree is the test's until it is put back.
  void TakeOutStep() {
    const Key K = HeldKey();
    TDataRow* Row = Located(K);
    ASSERT_TRUE(Storage->RemoveRowFromTree(Row));
    ASSERT_EQ(Row->State(), rsExternControlled);
    Loose.emplace_back(K, std::unique_ptr<TDataRow>(Row));
    LooseValues.push_back(Model[K]);
    Model.erase(K);
  }

  void PutBackStep() {
    const size_t i = static_cast<size_t>(Below(static_cast<int>(Loose.size())));
    const Key K = Loose[i].first;
    const TPutResult Result = Storage->PutRow(Loose[i].second.get(), paInsert);
    if (Model.count(K)) {
      ASSERT_EQ(Result, prKeyConflict);
      return;
    }
    ASSERT_EQ(Result, prOk);
    Loose[i].second.release();
    ModelRow Back = LooseValues[i];
    Back.State = rsInserted;
    Model[K] = Back;
    Loose.erase(Loose.begin() + static_cast<std::ptrdiff_t>(i));
    LooseValues.erase(LooseValues.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // A row the storage holds, put again with any action, stays where it is.
  void PutAgainStep() {
    TDataRow* Row = Located(HeldKey());
    const TPutAction Action = static_cast<TPutAction>(Below(paReinsert + 1));
    ASSERT_EQ(Storage->PutRow(Row, Action), prKeyConflict) << Action;
  }

  // Rows read from a database: every row the tree holds becomes unchanged.
  void AcceptStep() {
    TStringList Rows;
    Storage->GetRows(&Rows, nullptr, 0);
    for (int i = 0; i < Rows.Count(); ++i)
      static_cast<TDataRow*>(Rows.GetObject(i))->SetState(rsUnchanged);
    for (auto& [K, Row] : Model) Row.State = rsUnchanged;
  }

  // A row kept among the deleted rows, given the state of a row in the tree, takes a key write
  // in place: it never enters the tree (where it would meet, or replace, the rows there).
  void DeletedRowKeyWriteStep() {
    TDataRow* Row = Storage->DeletedRow(Below(Storage->DeletedRowCount()));
    Row->SetState(Below(2) == 0 ? rsModified : rsInserted);
    const int NewNumber = AnyKey().second;
    ASSERT_EQ(Row->SetFieldValueEx(&Number, IntegerValue(NewNumber), saOverwrite), srOk);
    ASSERT_EQ(Row->GetFieldAsInteger(&Number), NewNumber);
  }

  void CollapseOrExpandStep() {
    const int Count = Storage->GetRowListCount();
    TAbstractRow* Row = Count > 0 ? Storage->GetRow(Below(Count)) : Storage->GetRoot();
    if (Below(2) == 0 && Storage->CanExpand(Row))
      Storage->Expand(Row);
    else if (Storage->CanCollapse(Row))
      Storage->Collapse(Row);
    else
      Storage->Expand(Storage->GetRoot());
  }

  // ---- What must hold after every step.
  std::string Describe(TAbstractRow* Row) {
    if (auto* SubTotal = dynamic_cast<TSubTotalRow*>(Row))
      return SubTotal->GetLevel() == 0 ? "root" : SubTotal->GetFieldAsString(&Name) + "/*";
    return Row->GetFieldAsString(&Name) + "/" + Row->GetFieldAsString(&Number);
  }
  std::vector<std::string> Presented() {
    std::vector<std::string> Result;
    const int Count = Storage->GetRowListCount();
    for (int i = 0; i < Count; ++i) Result.push_back(Describe(Storage->GetRow(i)));
    return Result;
  }

  void CheckAgainstModel(const std::string& Step) {
    SCOPED_TRACE(Step);
    TStringList Rows;
    Storage->GetRows(&Rows, nullptr, 0);
    ASSERT_EQ(Rows.Count(), static_cast<int>(Model.size()));
    // The walk gives the rows in key order, unless a level is ordered by another field.
    std::vector<Key> Walked;
    for (int i = 0; i < Rows.Count(); ++i) {
      auto* Row = static_cast<TDataRow*>(Rows.GetObject(i));
      Walked.emplace_back(Row->GetFieldAsString(&Name), Row->GetFieldAsInteger(&Number));
    }
    if (Name.SortField() == &Name && Number.SortField() == &Number) {
      ASSERT_TRUE(std::is_sorted(Walked.begin(), Walked.end()));
    }
    std::map<std::string, double> ByName;
    double Total = 0;
    for (int i = 0; i < Rows.Count(); ++i) {
      auto* Row = static_cast<TDataRow*>(Rows.GetObject(i));
      const Key K = Walked[static_cast<size_t>(i)];
      ASSERT_EQ(Model.count(K), 1u) << K.first << K.second;
      const ModelRow& Expected = Model[K];
      ASSERT_EQ(ValueAsDouble(Row->GetFieldValue(&Amount)), Expected.Amount) << K.first << K.second;
      ASSERT_EQ(Row->GetFieldAsString(&Note), Expected.Note) << K.first << K.second;
      ASSERT_EQ(Row->State(), Expected.State) << K.first << K.second;
      ASSERT_EQ(Located(K), Row);
      ByName[K.first] += Expected.Amount;
      Total += Expected.Amount;
    }
    ASSERT_EQ(Storage->DeletedRowCount(), Deleted);
    ASSERT_EQ(Storage->GetRoot()->GetChildCount(), static_cast<int>(ByName.size()));
    ASSERT_EQ(ValueAsDouble(Storage->GetRoot()->GetFieldValue(&Amount)), Total);
    for (int c = 0; c < Storage->GetRoot()->GetChildCount(); ++c) {
      TAbstractRow* SubTotal = Storage->GetRoot()->GetChild(c);
      ASSERT_EQ(ValueAsDouble(SubTotal->GetFieldValue(&Amount)),
                ByName[SubTotal->GetFieldAsString(&Name)]);
    }
    // The list as the step left it (mended in place or discarded), then rebuilt from the tree.
    const std::vector<std::string> Shown = Presented();
    Storage->Load();
    ASSERT_EQ(Shown, Presented());
  }

  TKeyField Name, Number;
  TDataField Amount, Note;
  std::unique_ptr<TDataTable> Table;
  std::unique_ptr<TRowStorage> Storage;
  std::map<Key, ModelRow> Model;
  int Deleted = 0;
  std::vector<std::pair<Key, std::unique_ptr<TDataRow>>> Loose;  // taken out, the test's
  std::vector<ModelRow> LooseValues;
  std::mt19937 Random;
};

TEST_F(RowStorageModel, RandomStepsKeepTheStorageEqualToTheModel) {
  for (unsigned Seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(Seed);
    // Levels in key order, and from seed 7 on one level ordered by Amount: the rows (7, 8) or
    // the sub-totals by their sums (9, 10), so that writes of amounts move them in the list.
    Number.SetSortField(Seed == 7 || Seed == 8 ? static_cast<TDataField*>(&Amount) : &Number);
    Name.SetSortField(Seed >= 9 ? static_cast<TDataField*>(&Amount) : &Name);
    Storage = std::make_unique<TRowStorage>(Table.get());
    Model.clear();
    Loose.clear();
    LooseValues.clear();
    Deleted = 0;
    Random.seed(Seed);
    // Sub-totals shown in half of the runs, so that collapsing and expanding move them too.
    if (Seed % 2 == 0) Storage->SetDefaultVisibility(true);
    for (int Step = 0; Step < 400; ++Step) {
      // Puts weigh most, so that the storage fills; a step that needs rows the model does not
      // have becomes a put.
      struct Kind {
        const char* Name;
        int Weight;
        void (RowStorageModel::*Run)();
        bool NeedsRows, NeedsLoose, NeedsDeleted;
      };
      static const Kind Kinds[] = {
          {"put", 4, &RowStorageModel::PutStep, false, false, false},
          {"key change", 2, &RowStorageModel::KeyChangeStep, true, false, false},
          {"write", 1, &RowStorageModel::WriteStep, true, false, false},
          {"delete", 1, &RowStorageModel::DeleteStep, true, false, false},
          {"collapse or expand", 1, &RowStorageModel::CollapseOrExpandStep, false, false, false},
          {"accept", 1, &RowStorageModel::AcceptStep, false, false, false},
          {"take out", 1, &RowStorageModel::TakeOutStep, true, false, false},
          {"put back", 1, &RowStorageModel::PutBackStep, false, true, false},
          {"put again", 1, &RowStorageModel::PutAgainStep, true, false, false},
          {"deleted row's key write", 1, &RowStorageModel::DeletedRowKeyWriteStep, false, false,
           true},
      };
      int Pick = Below(14);
      const Kind* Chosen = &Kinds[0];
      for (const Kind& K : Kinds)
        if ((Pick -= K.Weight) < 0) {
          Chosen = &K;
          break;
        }
      if ((Chosen->NeedsRows && Model.empty()) || (Chosen->NeedsLoose && Loose.empty()) ||
          (Chosen->NeedsDeleted && Storage->DeletedRowCount() == 0))
        Chosen = &Kinds[0];
      (this->*Chosen->Run)();
      if (HasFatalFailure()) return;
      CheckAgainstModel("step " + std::to_string(Step) + ": " + Chosen->Name);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace translator::testing
