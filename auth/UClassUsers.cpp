#include "auth/UClassUsers.h"
