#include "translator/Framework.h"

#include <iterator>

#include "platform/rtl/RtlClasses.h"
#include "translator/calc/CalcField.h"
#include "translator/calc/DataElementsStartUp.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/QuiltBound.h"
#include "translator/core/TranslatorInterfaces.h"
#include "translator/forms/ImageLoader.h"
#include "translator/forms/StandardView.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"
#include "translator/values/DataType.h"
#include "translator/values/DerivedDataType.h"

namespace translator {

namespace {
bool Initialized = false;

struct UnitEntry {
  void (*Initialize)();
  void (*Finalize)();
};

// The framework's units in start-up order: translator interfaces, index containers,
// language arrays, data type enumerations, interruption tokens, the message table, rounding
// routines, data types, list routines, quilts, criteria, row lists, storages, calculated
// fields, data elements, derived data types, common calculated fields, paste-mode texts,
// standard views, the image loader, translator fields, translator.
// Finalizations run in the reverse of this order.
const UnitEntry Units[] = {
    {platform::rtl::RegisterRtlClasses, nullptr},      // streamable classes
    {nullptr, FinalizeMessages},                       // message table
    {InitDataTypes, FinalizeDataTypes},                // data types
    {InitQuilts, FinalizeQuilts},                      // quilts
    {InitCriteria, FinalizeCriteria},                  // criteria
    {InitRows, FinalizeRows},                          // storages
    {InitCalcFields, nullptr},                         // calculated fields
    {InitDataElements, FinalizeDataElements},          // data elements
    {InitDerivedDataTypes, FinalizeDerivedDataTypes},  // derived data types
    {InitStandardView, FinalizeStandardView},          // standard views
    {InitImageLoader, FinalizeImageLoader},            // image loader
    {InitTranslatorFields, FinalizeTranslatorFields},  // translator fields
    {InitTranslator, FinalizeTranslator},              // translator
};
}  // namespace

void InitializeFramework() {
  if (Initialized) return;
  for (const UnitEntry& unit : Units)
    if (unit.Initialize) unit.Initialize();
  Initialized = true;
}

void FinalizeFramework() {
  if (!Initialized) return;
  for (auto it = std::rbegin(Units); it != std::rend(Units); ++it)
    if (it->Finalize) it->Finalize();
  Initialized = false;
}

}  // namespace translator
