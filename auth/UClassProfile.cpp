#include "auth/UClassProfile.h"
