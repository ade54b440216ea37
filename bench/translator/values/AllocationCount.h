// Counts the program's heap allocations through a replaced global operator new.
#pragma once

long AllocationCount();
