// Start-up and shut-down of the data element framework: each unit with shared objects has
// an initialize and a finalize function; this pair runs them in dependency order and back.
#pragma once

namespace translator {

// Runs every unit's initialization in order; a second call does nothing.
void InitializeFramework();
// Runs the finalizations in reverse order; does nothing when not initialized.
void FinalizeFramework();

}  // namespace translator
