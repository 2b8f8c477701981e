#pragma once

#include <QString>

struct AppContext;
class Database;
class QLineEdit;
class RecordSet;

// The name rules the processing catalogues (laboratories, objects, shades)
// share: a name is required, a new row may not repeat an existing name exactly
// (a rename may), and the spelling code follows the name.
struct CatalogueNames {
    QString table;
    QString nameColumn;
    QString codeColumn;

    // Whether a row with exactly this name exists.
    bool taken(Database &db, const QString &name) const;
    // The checks before a row is stored; shows the refusal and returns false.
    bool checkNew(AppContext &ctx, RecordSet &rs, const QString &noName, const QString &duplicate) const;
    // Sets the code to the name's pinyin initials, cut to the column: when the
    // user changed the name (nameEdit modified), when the code is still empty,
    // or always when there is no name control to tell.
    void proposeCode(RecordSet &rs, QLineEdit *nameEdit) const;
};
