#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvn::module {

// The registry script the module registers itself with, in the registrar's usual notation:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Class description'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// A key may carry a default text (`= s '...'`), named text values (`val Name = s '...'`) and
// subkeys in braces. Texts are in single quotes, a doubled quote standing for one. Only
// HKEY_CLASSES_ROOT (HKCR) and text values occur in the module's script, so only they are read.

// What unregistration does with a key: remove it whole (the default), leave it and only visit
// its subkeys (NoRemove); ForceRemove also removes it whole before registration writes it anew.
enum class KeyRemoval { kRemove, kNoRemove, kForceRemove };

struct ScriptValue {
    std::string name;
    std::string text;  // may hold %MODULE%, which the registrar replaces
};

struct ScriptKey {
    std::string name;
    KeyRemoval removal = KeyRemoval::kRemove;
    std::optional<std::string> default_text;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> subkeys;
};

// The keys below HKEY_CLASSES_ROOT that the script names, in script order; nullopt when the
// text is not a script of this notation (an unknown word, a missing brace or quote, a text
// after the last brace).
std::optional<std::vector<ScriptKey>> ParseRegistryScript(std::string_view text);

}  // namespace tvn::module
