// The routines on a translator component: its store, identifier and current language, the
// forms registry, and the applying of a language (or of one row) to its form.
#pragma once

#include <string>

#include "platform/rtl/Component.h"

namespace translator {

class TAbstractRow;
class TTranslatedStrings;
class TTranslator;

// The store of T's server; nil when T (or its server) is nil.
TTranslatedStrings* GetServerStrings(const TTranslator* T);
// T's identifier, made (braced 38-character form) and kept on first use unless T keeps it
// empty. The reference stays valid until T's identifier changes (or T goes).
const std::string& GetTranslatorGUID(TTranslator* T);
// The name of T's current language in its server store; "[Select Server]" without one.
std::string GetCurrentLanguageName(const TTranslator* T);
// Tells the designer of the component's form that the form changed; nothing at run time.
void NotifyDesignerModified(platform::rtl::TComponent* Component);
// The form of the component (its owner, or itself when it has none or the application owns
// it) and the unit that declares the form's class.
void GetFormUnitName(platform::rtl::TComponent* Component, std::string& UnitName,
                     platform::rtl::TComponent*& Form);
// Records T's form (unit and class) in the server store's forms rows under T's identifier.
void RegisterForm(TTranslator* T);
// Scans T's form into its server store in T's current language.
void ScanFromServer(TTranslator* T);
// Writes the translated texts of language LanguageIndex into T's form.
void ApplyLanguage(TTranslator* T, int LanguageIndex);
// Writes the one property Row names into T's form, in T's current language.
void ApplyRow(TTranslator* T, TAbstractRow* Row);

void InitTranslator();
void FinalizeTranslator();

}  // namespace translator
