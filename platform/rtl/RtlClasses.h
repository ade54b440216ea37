// Start-up registration of the class library's persistent classes in the type information.
#pragma once

namespace platform::rtl {

// Registers persistence, lists, components, collections, actions and pictures, each after
// its parent. Registering again changes nothing, so every program and layer that needs the
// classes may call it at start-up.
void RegisterRtlClasses();

}  // namespace platform::rtl
