#pragma once

// The database classes over SQLite's UTF-16 interface.
#include "store/CppSQLite3DB.h"
#include "store/CppSQLite3Exception.h"
#include "store/CppSQLite3Query.h"
#include "store/CppSQLite3Statement.h"
#include "store/SqlValue.h"
