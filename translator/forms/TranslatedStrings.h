// The translation store: the texts of the string properties of the forms that use one
// translator as their server, one row per (translator, component, property path) and one
// column per language, with the forms registry, the properties that are translated, the
// language list, and the scanning of forms into the store and the applying of languages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/ActnList.h"
#include "platform/rtl/Classes.h"
#include "translator/forms/PropertyPaths.h"
#include "translator/forms/StandardView.h"
#include "translator/forms/TranslatorRowStorage.h"
#include "translator/rows/DataRowList.h"
#include "translator/rows/RawValues.h"

namespace translator {

class TAbstractRow;
class TCriteria;
class TDataRow;
class TDataTable;
class TLangNameField;
class TTranslatedProperties;
class TTranslator;

// No language index.
inline constexpr int NoLanguage = -1;
// Position in the first row view's columns at which language 0's display field stands.
inline constexpr int FirstLanguageColumn = 5;

// The store's editing form, when one is open; it lives outside the framework.
class IEditorForm {
 public:
  virtual void Close() = 0;
  // Asks the platform to free the form once its events are done.
  virtual void Release() = 0;

 protected:
  ~IEditorForm() = default;
};

// A class and its name, as GetDescendantClasses lists them.
struct TClassEntry {
  std::string Name;
  const TClassInfo* Class;
};
using TClassEntries = std::vector<TClassEntry>;

// What the editing form and the translator use of a store.
class ITranslatedStrings {
 public:
  virtual IEditorForm* GetEditorForm() const = 0;
  virtual void SetEditorForm(IEditorForm* Value) = 0;
  virtual TTranslator* GetTranslator() const = 0;
  virtual int GetLanguageCount() const = 0;
  virtual std::string GetLanguageName(int Index) const = 0;
  virtual void SetLanguageName(int Index, const std::string& Name) = 0;
  virtual TLangNameField* GetLanguageField(int Index) const = 0;
  virtual TClassEntries GetDescendantClasses(const std::string& AncestorName) const = 0;
  virtual void EnumProperties(const TClassInfo* AClass, platform::rtl::TObject* Instance,
                              platform::rtl::TStrings& Results,
                              const std::string& Prefix) const = 0;
  virtual void GetClassProperties(platform::rtl::TComponent* Component,
                                  TDataRowList& Results) const = 0;
  virtual int IndexOfLanguage(const std::string& Name) const = 0;
  virtual TStandardView* GetView() const = 0;
  virtual TRowStorage* GetFormsStorage() const = 0;
  virtual TTranslatorRowStorage* GetStringsStorage() const = 0;
  virtual TTranslatorRowStorage* GetAuxStorage() const = 0;
  virtual TRowStorage* GetPropertiesStorage() const = 0;
  virtual uint8_t GetRowFilterMode() const = 0;
  virtual void SetRowFilterMode(uint8_t Value) = 0;
  virtual const std::string& GetFilterText() const = 0;
  virtual void SetFilterText(const std::string& Value) = 0;
  virtual void AddLanguage(int Index, const std::string& Name, int CopyFrom) = 0;
  virtual void RemoveLanguage(int Index) = 0;
  virtual void GetFormComponents(platform::rtl::TList& List) const = 0;
  virtual void RemoveForm(const std::string& GUID) = 0;
  virtual void Rescan() = 0;
  virtual void ScanTranslator(TTranslator* Translator, int LanguageIndex) = 0;
  virtual void Synchronize() = 0;
  virtual void Refresh(bool DeleteObsolete) = 0;

 protected:
  ~ITranslatedStrings() = default;
};

class TTranslatedStrings : public platform::rtl::TObject, public ITranslatedStrings {
 public:
  // A store of Translator with one language per name (at least one), empty tables and the
  // standard view over them.
  TTranslatedStrings(TTranslator* Translator, const std::vector<std::string>& LanguageNames);
  ~TTranslatedStrings() override;
  TTranslatedStrings(const TTranslatedStrings&) = delete;
  TTranslatedStrings& operator=(const TTranslatedStrings&) = delete;

  // ---- ITranslatedStrings.
  IEditorForm* GetEditorForm() const override { return FEditorForm; }
  void SetEditorForm(IEditorForm* Value) override { FEditorForm = Value; }
  TTranslator* GetTranslator() const override { return FTranslatorComponent; }
  int GetLanguageCount() const override { return static_cast<int>(FLanguages.size()); }
  std::string GetLanguageName(int Index) const override;
  void SetLanguageName(int Index, const std::string& Name) override;
  // EListError "List index out of bounds (%d)" outside the list.
  TLangNameField* GetLanguageField(int Index) const override;
  TClassEntries GetDescendantClasses(const std::string& AncestorName) const override;
  void EnumProperties(const TClassInfo* AClass, platform::rtl::TObject* Instance,
                      platform::rtl::TStrings& Results, const std::string& Prefix) const override;
  void GetClassProperties(platform::rtl::TComponent* Component,
                          TDataRowList& Results) const override;
  int IndexOfLanguage(const std::string& Name) const override;
  TStandardView* GetView() const override { return FView.get(); }
  TRowStorage* GetFormsStorage() const override { return FFormsStorage.get(); }
  TTranslatorRowStorage* GetStringsStorage() const override { return FStringsStorage.get(); }
  TTranslatorRowStorage* GetAuxStorage() const override { return FAuxStorage.get(); }
  TRowStorage* GetPropertiesStorage() const override { return FPropertiesStorage.get(); }
  uint8_t GetRowFilterMode() const override { return FRowFilterMode; }
  void SetRowFilterMode(uint8_t Value) override;
  const std::string& GetFilterText() const override { return FFilterText; }
  void SetFilterText(const std::string& Value) override;
  void AddLanguage(int Index, const std::string& Name, int CopyFrom) override;
  void RemoveLanguage(int Index) override;
  void GetFormComponents(platform::rtl::TList& List) const override;
  void RemoveForm(const std::string& GUID) override;
  void Rescan() override;
  void ScanTranslator(TTranslator* Translator, int LanguageIndex) override;
  void Synchronize() override;
  void Refresh(bool DeleteObsolete) override;

  // ---- The store's tables.
  TDataTable* GetStringsTable() const { return FStringsTable.get(); }
  TDataTable* GetAuxTable() const { return FAuxTable.get(); }

  // ---- Paths and rows.
  // Whether a properties row covers Path (indices stripped) for AClass itself or, with
  // "Include subclasses", for one of its ancestors.
  bool IsPropertyTranslatable(const TClassInfo* AClass, const std::string& Path) const;
  // The strings row of (translator, component, path); nil for a nil or unnamed component.
  // In the designer a renamed component's row is found by its object and takes the new name.
  TDataRow* FindStringRow(TTranslator* Translator, platform::rtl::TComponent* Component,
                          const std::string& Path);
  // Stores a text read from the form: a new row, one language of a translated row, or every
  // language of a row that is not translated.
  void StoreScannedValue(TTranslator* Translator, platform::rtl::TComponent* Component,
                         const std::string& Path, const std::string& Value, int LanguageIndex,
                         bool Translate);
  // Where PrefetchTranslation found a key's row, for the GetTranslation of the same key that
  // follows: the row's keys are checked again there, and any rebuild of the index voids it.
  struct TRowHint {
    size_t Entry = 0;  // the index entry's position + 1; 0: none
    uint64_t Generation = 0;
  };
  // The text of a translated row in LanguageIndex; false (and empty) when not translated.
  bool GetTranslation(TTranslator* Translator, platform::rtl::TComponent* Component,
                      const std::string& Path, int LanguageIndex, std::string& Text,
                      const TRowHint* Hint = nullptr);
  // Asks the memory early for what GetTranslation of the key would read (a look-up ahead of
  // the pass); changes nothing and makes no identifier.
  void PrefetchTranslation(const TTranslator* Translator,
                           const platform::rtl::TComponent* Component, const std::string& Path,
                           int LanguageIndex, TRowHint* Hint = nullptr);
  // Brings the rows of the action clients on Translator's form (the store's translator when
  // nil) in step with their action's row, and writes Action's clients into the form.
  void SyncActionClients(platform::rtl::TAction* Action, TTranslator* Translator = nullptr);

  // Swaps the strings storage (applying one row uses a storage of its own for a moment).
  std::unique_ptr<TTranslatorRowStorage> ExchangeStringsStorage(
      std::unique_ptr<TTranslatorRowStorage> Storage);

 private:
  struct TIndexEntry {
    TDataRow* Row;
    uint64_t Hash = 0;  // of the row's keys, case folded (KeyHash)
    // The row's keys in the index's KeyTexts from KeyAt: component, path, GUID.
    size_t KeyAt = 0;
    std::array<uint32_t, 3> Sizes{};  // of the GUID, component and path
    bool Raw = false;                 // the row's record is read raw (ReadsRaw)
    const uint8_t* Record = nullptr;  // where it was: only a hint for prefetching, never read
    // The component and class name the row was last found to hold, and whether it is
    // translated (-1: not read), all as of the storage's stamp Checked: while the stamp is
    // unchanged, no value of the row can have changed.
    const platform::rtl::TComponent* Component = nullptr;
    const char* ClassName = nullptr;
    int8_t Translate = -1;
    TChangeStamp Checked{};
  };
  void ScanComponent(TTranslator* Translator, TTranslatedProperties& Cache,
                     platform::rtl::TComponent* C, int LanguageIndex);
  void CheckLanguageName(const std::string& Name) const;
  // Every language column of Row := Text.
  void SetEveryLanguage(TDataRow& Row, const std::string& Text);
  TRowView* LanguageColumns() const;
  std::unique_ptr<TTranslatorRowStorage> RebuildStorage(TDataTable* NewTable,
                                                        TTranslatorRowStorage* OldStorage,
                                                        TDataField* CopyFrom,
                                                        TDataField* NewField) const;
  // The form of the store's translator, or nil.
  platform::rtl::TComponent* Form() const;
  // The strings row of a key, through the row index (LocateRow when the index misses a key
  // it cannot answer for). Entry: the row's index entry, nil when the tree found it.
  TDataRow* LookupRow(const std::string& GUID, const std::string& Component,
                      const std::string& Path, TIndexEntry*& Entry, const TRowHint* Hint);
  // Makes the row index stand for the strings storage as it is now.
  void RebuildIndex();
  // The hash of a key, its GUID part kept while the GUID stays.
  uint64_t KeyHash(std::string_view GUID, std::string_view Component, std::string_view Path);
  // Adds Row under the keys it holds (a key added twice is found with its first row).
  void AddToIndex(TDataRow* Row);
  // The entry of a key, or nil.
  TIndexEntry* FindInIndex(std::string_view GUID, std::string_view Component,
                           std::string_view Path);
  // Whether Row's record is laid out as the index decided its slots.
  bool ReadsRaw(const TAbstractRow* Row) const;
  // How the index reads Language's column raw (None: as a value).
  TRawSlot LanguageSlotOf(int LanguageIndex, const TDataField* Language) const;
  // Whether Entry's row holds the key, compared as the key fields compare (a-z folded).
  bool HoldsKey(const TIndexEntry& Entry, std::string_view GUID, std::string_view Component,
                std::string_view Path) const;
  // FindStringRow, with the row's index entry (nil when there is none).
  TDataRow* FindStringRow(TTranslator* Translator, platform::rtl::TComponent* Component,
                          const std::string& Path, TIndexEntry*& Entry,
                          const TRowHint* Hint = nullptr);
  bool IndexCurrent() const;
  // After a change the index follows by itself (a non-key write, a row it was told of).
  void KeepIndex(bool WasCurrent);
  // The component object a strings row holds (nil when none); it may be gone already.
  static const platform::rtl::TObject* ComponentOf(TDataRow* Row);
  // Row, whose component changed from From to To, now stands under To in the index.
  void MoveToComponent(TDataRow* Row, const platform::rtl::TObject* From,
                       const platform::rtl::TObject* To);
  // The first strings row in tree order that Criteria accepts, or nil.
  TDataRow* FirstInTree(TCriteria& Criteria);

  std::unique_ptr<TDataTable> FStringsTable;
  std::unique_ptr<TDataTable> FAuxTable;
  std::unique_ptr<TStandardView> FView;
  TTranslator* FTranslatorComponent;
  std::unique_ptr<TRowStorage> FFormsStorage;
  std::unique_ptr<TTranslatorRowStorage> FStringsStorage;
  std::unique_ptr<TRowStorage> FPropertiesStorage;
  std::unique_ptr<TTranslatorRowStorage> FAuxStorage;
  std::vector<std::unique_ptr<TLangNameField>> FLanguages;
  uint8_t FRowFilterMode = 0;
  std::string FFilterText;
  IEditorForm* FEditorForm = nullptr;

  // The strings rows by their keys folded to lower case, so that scanning and applying find a
  // row in constant time instead of a tree search by key texts. It stands for the storage as it
  // was at the stamp; any change of the storage made elsewhere makes it rebuild. Its keys are
  // hashes: a look-up builds no text, and a candidate is confirmed against its row's own keys.
  struct TRowIndex {
    const TAbstractRowStorage* Storage = nullptr;
    TChangeStamp Stamp{};
    // The storage's table and, decided once a build, how its records are read raw: the three
    // keys (all or none) and each language's text (None: read as a value), with the field
    // it was decided for.
    const TDataTable* Table = nullptr;
    std::array<TRawSlot, 3> Keys{};
    struct TLanguageSlot {
      const TDataField* Field;
      TRawSlot Slot;
    };
    std::vector<TLanguageSlot> Languages;
    std::vector<TIndexEntry> Entries;
    std::string KeyTexts;
    // Open addressing: the hash's upper half and the entry's position + 1 (0: free).
    std::vector<uint64_t> Slots;
    // The rows of each component object, in tree order as built: the designer finds a renamed
    // component's rows by its object through it.
    std::unordered_map<const platform::rtl::TObject*, std::vector<TDataRow*>> ByComponent;
    uint64_t Generation = 0;  // counts the builds
    std::string KeyGUID;      // the GUID hashed last, and its part of the hash
    uint64_t GUIDHash = 0;
  };
  TRowIndex FRowIndex;
};

}  // namespace translator
