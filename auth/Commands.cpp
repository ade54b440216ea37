#include "auth/Commands.h"

namespace auth {

// The login commands are wired once the login units exist; until then they do nothing.
void Button1Click(TFRMPortero&) {}
void Button2Click(TFRMPortero&) {}

}  // namespace auth
