#pragma once

#include <QString>

// One value bound to a statement parameter: text (SQLite copies it) or a 32-bit integer.
struct SqlValue {
    enum class Kind { Text, Int };

    static SqlValue Text(const QString& text) { return SqlValue{Kind::Text, text, 0}; }
    static SqlValue Int(int value) { return SqlValue{Kind::Int, QString(), value}; }

    Kind kind = Kind::Int;
    QString text;
    int integer = 0;
};
