#pragma once
// A file's state now lives with the other records of what is on disk; kept here for the
// headers that still name this path.

#include "matching/file_state.h"
