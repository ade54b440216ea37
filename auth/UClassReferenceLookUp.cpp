#include "auth/UClassReferenceLookUp.h"
