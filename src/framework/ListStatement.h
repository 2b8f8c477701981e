#pragma once

#include <QString>
#include <QVariantList>

// A list statement with its bound values, for the list windows' RecordSets.
struct ListStatement {
    QString sql;
    QVariantList values;
};
