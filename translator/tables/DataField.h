// Column definitions: TDataField (name, data type, default value, display and sort settings,
// per-language descriptions, parent and child keys, registration by name), TKeyField, and the
// field sets TDataFieldSet with their iterator.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/core/DataTypes.h"
#include "translator/core/IndexContainer.h"
#include "translator/core/LangArray.h"
#include "translator/tables/Singleton.h"
#include "translator/values/DataType.h"

namespace translator {

class TDataTable;
class TAbstractRow;
class TCondition;
class TCommonQuilt;
class TDataField;

// How a row write treats a key value another row already holds.
enum TSetAction { saNoOverwrite, saOverwrite };

// "Cannot set value <v> to Row <table>, Field <field>": a write no row or field takes.
std::string CannotSetValueText(const TValue& Value, const TDataTable* Table,
                               const TDataField* Field);

// Answers the name under which a field appears in generated SQL.
using TFieldNameFunc = std::function<void(class TDataField* Field, std::string& Name)>;

class TDataField : public TSingleton {
  RTL_CLASS_INFO(TDataField, TSingleton, "DataElements")

 public:
  // Create: an unnamed 30-character case-sensitive string field, not registered.
  explicit TDataField(platform::rtl::TComponent* AOwner);
  // CreateField: a field of DataType named FieldName (registered when the name is not empty;
  // a taken name is reported, not raised). Without a type the default value is the empty
  // string and the width and aggregability stay unset.
  TDataField(const std::string& FieldName, const TDataType* DataType);
  // Leaves the registry, its parent's children, its children and every table that lists it.
  ~TDataField() override;

  // The registered field of that name, or nil; the registry must exist.
  static TDataField* FindField(const std::string& Name);

  // ---- Name and type.
  const std::string& FieldName() const { return FFieldName; }
  // Moves the registry entry; description defaults that showed the old name follow it.
  void SetFieldName(const std::string& Name);
  const TDataType* DataType() const { return FDataType; }
  // A new type also brings its default value; width and aggregability stay. The tables that
  // lay the field out follow it, unless one's layout is fixed (CheckLocked raises first).
  void SetDataType(const TDataType* Value);

  // ---- Settings read and written directly.
  TValue DefaultValue;
  int DisplayWidth = -1;  // -1: not set
  bool DisableIntervals = false;
  bool IsAggregable = false;
  bool HasCombo = false;
  bool AllowSelections = false;
  bool IsReportable = false;
  TRefillType RefillType = rtDependentChange;
  TSortOrder SortOrder = soAscending;
  bool CanGenerateCondSQL = true;
  bool CanGenerateValueSQL = true;
  bool DefaultReadOnly = false;
  TDisplayValues DisplayValues = dvKeyOnly;

  bool IsRunningNumber() const { return false; }
  // Criteria may restrict the field to intervals unless switched off or sorted by another field.
  bool Intervals() const { return !DisableIntervals && FSortField == this; }

  // ---- Other fields and tables this one refers to (never owned; a freed one is let go:
  // a field reference falls back to this field itself, a table or owner reference to nil).
  TDataField* SortField() const { return FSortField; }
  void SetSortField(TDataField* Value);
  TDataField* DerivedFrom() const { return FDerivedFrom; }
  void SetDerivedFrom(TDataField* Value);
  TDataField* LookupKey() const { return FLookupKey; }
  void SetLookupKey(TDataField* Value);
  TDataField* DerivedOwner() const { return FDerivedOwner; }
  TDataTable* LookupTable() const { return FLookupTable; }
  TDataTable* AuxTable() const { return FAuxTable; }
  bool HasAuxTable() const { return FAuxTable != nullptr; }
  TDataField* DependentParent() const { return FDependentParent; }

  // The condition that restricts the values the field offers; owned. Assigning hands the new
  // one to the field and frees the previous one. A template so that the caller, who knows the
  // condition classes, turns the quilt into the object the field frees.
  TCommonQuilt* Criteria() const { return FCriteria; }
  template <class Quilt>
  void SetCriteria(Quilt* Value) {
    ReplaceCriteria(Value, Value);
  }

  // The tables whose field list holds this field; kept by the tables. Tables of one field are
  // made and freed on several threads at once (the translator's stores make theirs on its
  // shared fields): they join and leave under a lock. Read the set itself only while no thread
  // makes or frees tables of the field.
  TIndexContainer& TableSet() const { return *FTableSet; }
  void JoinTable(TDataTable* Table);
  void LeaveTable(TDataTable* Table);

  // ---- Descriptions and display.
  TLangArray& ShortDescriptions() const { return *FShortDescriptions; }
  TLangArray& LongDescriptions() const { return *FLongDescriptions; }
  TLangFieldArray& DescriptionFields() const { return *FDescriptionFields; }
  TLangFieldArray& SecondDescriptionFields() const { return *FSecondDescriptionFields; }
  // Both description arrays take Texts, one per language.
  void SetDescriptions(const std::vector<std::string>& Texts);
  void SetDescriptions2(const std::vector<std::string>& ShortTexts,
                        const std::vector<std::string>& LongTexts);
  std::string GetShortDescription() const;
  std::string GetLongDescription() const;
  // Both description-field arrays take Fields, one per language.
  void SetTextFields(const std::vector<TDataField*>& Fields);
  // The current language's description field, else language 0's, else nil.
  TDataField* GetDescriptionField() const;
  // DisplayValues with dvDefault resolved by the type; dvKeyOnly without a description field.
  TDisplayValues GetEffectiveDisplayValues() const;

  // ---- Lookups.
  TDataField* GetLookupField() const { return nullptr; }  // nothing assigns LookupTable
  TDataField* DependsOn(TDataField* Field) { return Field == this ? this : nullptr; }

  // ---- Row access: the base behaviour is the rows layer's, installed at its start-up
  // (tables/LayerAccess.h); calculated fields replace it.
  // The value at Index of Row's buffer.
  virtual TValue GetValue(TAbstractRow* Row, int Index);
  // The value for a row whose table does not hold the field.
  virtual TValue GetExternValue(TAbstractRow* Row);
  // Writes such a value; the base refuses with an exception.
  virtual TSetResult SetExternValue(TAbstractRow* Row, const TValue& Value, TSetAction SetAction);
  // DefaultReadOnly; descendants decide per row.
  virtual bool GetDefaultReadOnly(TAbstractRow* Row) const;
  // Whether rows can store the field's values: the data type's answer.
  virtual bool IsStorable() const;
  // Whether a row's value of the field is the stored value its data type reads from the row's
  // buffer: a plain data field or key field (any subclass may compute values through GetValue,
  // so a subclass that does not says so by overriding). Loops over many rows ask it once and
  // then read the buffers themselves.
  virtual bool ReadsStoredValue() const;
  // Expr := the field's name from NameFunc, inside "SUM(" and ")" when Aggregate.
  virtual void GetSQLExpression(bool Aggregate, std::string& Expr, const TFieldNameFunc& NameFunc);

  // ---- Auxiliary table and dependent fields.
  // Raises HandleDataError(1, "SetAuxTable", ...) when Table lacks LookupKey among its keys;
  // derived fields follow.
  virtual void SetAuxTable(TDataTable* Table);
  virtual int GetDependentFieldCount();
  virtual TDataField* GetDependentField(int Index);
  bool IsDependentField(TDataField* Field);
  virtual bool CriteriaChanged(TCondition* Old, TCondition* New);
  // Whether the class supplies its own GetRowsForRow; a class that overrides GetRowsForRow
  // answers true here.
  virtual bool HasOwnGetRows();
  virtual TDataField* FindDependentOf(TDataField* Field);
  // Whether the auxiliary table's cache storage changed after the stamp Since (its ChangeTime);
  // false for Since 0, without an auxiliary table or without a cache storage.
  bool AuxStorageChangedSince(TChangeStamp Since);
  // Whether the value list fetched at Since under Old must be fetched again under New.
  virtual bool NeedsRefill(TCondition* Old, TCondition* New, TChangeStamp Since);
  virtual void GetRowsForRow(platform::rtl::TStrings* Results, TDataTable* Table, TAbstractRow* Row,
                             TCondition* Condition);
  // Appends the auxiliary table's cached rows that Condition (translated onto the auxiliary
  // table) and Criteria accept; a nil Condition stands for Criteria alone, and a field that is
  // its own lookup key takes Condition as it is.
  virtual void GetRows(platform::rtl::TStrings* Results, TCondition* Condition);
  // As GetRows, with Condition taken as it is (already on the auxiliary table's fields).
  virtual void GetRowsUnfiltered(platform::rtl::TStrings* Results, TCondition* Condition);
  // The auxiliary-table field a restriction on Field moves to (nil: dropped); the field
  // translation handed to a condition's translated copy.
  TDataField* TranslateToAuxField(TDataField* Field, uint8_t& ConflictAction, bool& KeepOriginal);

  // ---- Parent and child keys, derived fields.
  virtual void AddDependentChild(TDataField* Child);
  virtual void RemoveDependentChild(TDataField* Child);  // the first occurrence
  virtual int GetDependentChildCount() const;
  virtual TDataField* GetDependentChild(int Index) const;
  virtual int GetDerivedFieldCount() const;
  virtual TDataField* GetDerivedField(int Index) const;
  // Steps along DependentParent to the root.
  virtual int GetParentLevel() const;
  // The ancestor at Level (0 the root); the field itself at or below its own level.
  virtual TDataField* GetParentAtLevel(int Level);

  // Appends the field to List (a calculated field may append more).
  virtual void AddToList(std::vector<TDataField*>* List, bool All);

  // ---- What rows ask of calculated and fictive fields, which lie in a layer above them.
  // Whether the value is computed rather than stored (a calculated field).
  virtual bool IsCalculated() const { return false; }
  // Whether the field is a fictive key, and the field whose value it takes instead of its own
  // (nil while it has none).
  virtual bool IsFictive() const { return false; }
  virtual TDataField* FictiveSource() const { return nullptr; }
  // Whether a sub-total row whose table does not hold the field has a value for it.
  virtual bool HasValueOnSubTotal(TAbstractRow* /*SubTotal*/) { return false; }

 protected:
  void Notification(platform::rtl::TComponent* AComponent,
                    platform::rtl::TOperation Operation) override;
  // Sets DependentParent and keeps the parents' child lists: the key fields' SetParent.
  void ChangeParent(TDataField* Parent);
  // Registers Name (reporting a taken one); the constructors and SetFieldName use it.
  void Register(const std::string& Name);

 private:
  friend class TKeyField;
  void ReplaceCriteria(TCommonQuilt* Criteria, platform::rtl::TObject* Owned);
  void SetReference(TDataField*& Slot, TDataField* Value, TDataField* WhenNil);
  void UnregisterEntry();
  // The tables whose field list holds the field.
  std::vector<TDataTable*> Tables() const;
  // Whether Criteria restricts Field to exactly one value (nothing is pinned without Criteria).
  bool IsPinned(TDataField* Field);
  // The auxiliary table's non-key fields, in order (none without one).
  std::vector<TDataField*> AuxNonKeyFields() const;
  // Whether Candidate stands for this field among the auxiliary table's fields.
  bool StandsFor(const TDataField* Candidate) const;
  // Appends the cache storage's rows that Condition and, WithCriteria, Criteria accept (a nil
  // one restricts nothing); nothing without a cache storage.
  void GetCachedRows(platform::rtl::TStrings* Results, TCondition* Condition, bool WithCriteria);

  std::string FFieldName;
  const TDataType* FDataType = nullptr;
  TDataTable* FLookupTable = nullptr;
  std::unique_ptr<TIndexContainer> FTableSet;
  std::unique_ptr<TLangArray> FShortDescriptions;
  std::unique_ptr<TLangArray> FLongDescriptions;
  std::unique_ptr<TLangFieldArray> FDescriptionFields;
  std::unique_ptr<TLangFieldArray> FSecondDescriptionFields;
  TDataField* FSortField;
  TDataField* FDerivedFrom;
  TDataField* FLookupKey;
  TCommonQuilt* FCriteria = nullptr;
  std::unique_ptr<platform::rtl::TObject> FCriteriaObject;  // FCriteria, as the object freed
  TDataTable* FAuxTable = nullptr;
  TDataField* FDependentParent = nullptr;
  std::vector<TDataField*> FDependentChildren;
  std::vector<TDataField*> FDerivedFields;
  TDataField* FDerivedOwner = nullptr;
};

// A data field used as a key of tables; key fields chain into parent and child keys.
class TKeyField : public TDataField {
  RTL_CLASS_INFO(TKeyField, TDataField, "DataElements")

 public:
  // Create: a key shown with combo, selections and reports allowed.
  explicit TKeyField(platform::rtl::TComponent* AOwner);
  // CreateKey: CreateFull with one nil description field, dvKeyOnly, no combo, the type's
  // width and no parent.
  TKeyField(const std::string& FieldName, const TDataType* DataType);
  // CreateFull. DisplayWidth -1 stands for the type's data size + 25.
  TKeyField(const std::string& FieldName, const TDataType* DataType,
            const std::vector<TDataField*>& DescriptionFields, TDisplayValues ADisplayValues,
            bool AHasCombo, int ADisplayWidth, TKeyField* Parent);

  // Moves the key under Parent (nil: no parent). Refuses a parent that would make the key its
  // own ancestor: "TKeyField.SetParent: <name> cannot be a parent of itself".
  void SetParent(TKeyField* Parent);
};

// A set of fields. A nil set stands for every field: ask through the static forms.
class TDataFieldSet : public platform::rtl::TObject {
 public:
  TDataFieldSet();
  ~TDataFieldSet() override;
  TDataFieldSet(const TDataFieldSet&) = delete;
  TDataFieldSet& operator=(const TDataFieldSet&) = delete;

  void Assign(const TDataFieldSet* Other);  // Clear, then Other's fields; itself: nothing
  void AddSet(const TDataFieldSet* Other);  // Other's fields; itself: nothing
  void Clear();
  void AddField(TDataField* Field);  // once
  bool Contains(const TDataField* Field) const;
  // True for a nil set; otherwise whether Field is in it.
  static bool Contains(const TDataFieldSet* Set, const TDataField* Field);
  // True for a nil set; otherwise whether the table's field at Index is in it.
  static bool ContainsTableField(const TDataFieldSet* Set, const TDataTable* Table, int Index);
  // Adds the table's keys, other fields and ignored fields as asked, in that order.
  void AddTableFields(const TDataTable* Table, bool Keys, bool Fields, bool IgnoreFields);
  int GetCount() const;

  const TIndexContainer& Container() const { return *FContainer; }

 private:
  std::unique_ptr<TIndexContainer> FContainer;
};

// Walks a field set; over a nil set it is finished at once.
class TDataFieldSetIterator : public platform::rtl::TObject {
 public:
  explicit TDataFieldSetIterator(const TDataFieldSet* Set);
  ~TDataFieldSetIterator() override;

  void Next();
  bool Eof() const;
  TDataField* Field() const;

 private:
  std::unique_ptr<TIndexContainerIterator> FIterator;
};

}  // namespace translator
