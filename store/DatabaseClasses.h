#pragma once

// The database classes over SQLite's UTF-16 interface.
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/Query.h"
#include "store/SqlValue.h"
#include "store/Statement.h"
