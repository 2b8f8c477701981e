/*
 * Keeps a catalogue's name and spelling code in step: checkNew uses taken to refuse a missing or
 * repeated name, and proposeCode derives the code, with table and columns taken from the struct's
 * fields.
 */
#include "denture/CatalogueNames.h"

#include "framework/RecordSet.h"
#include "common/AppContext.h"
#include "common/TextRoutines.h"

#include <QLineEdit>

bool CatalogueNames::taken(Database &db, const QString &name) const
{
    // Bound and compared with "=", so quotes, % and _ are only characters.
    return db.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, nameColumn), {name}).toLongLong() > 0;
}

bool CatalogueNames::checkNew(AppContext &ctx, RecordSet &rs, const QString &noName, const QString &duplicate) const
{
    const QString name = rs.value(nameColumn).toString();
    if (name.trimmed().isEmpty()) {
        ctx.prompter.MsgWarn(noName);
        return false;
    }
    // The duplicate check applies to inserts alone, so a stored row is not refused for matching
    // itself.
    if (rs.state() != RecordSet::State::Insert)
        return true;
    try {
        if (taken(ctx.db, name)) {
            ctx.prompter.MsgWarn(duplicate);
            return false;
        }
    } catch (const DbError &e) {
        ctx.prompter.ShowError(e.message());
        return false;
    }
    return true;
}

void CatalogueNames::proposeCode(RecordSet &rs, QLineEdit *nameEdit) const
{
    if (!rs.isEditing())
        return;
    if (nameEdit) {
        if (!nameEdit->isModified() && !rs.value(codeColumn).toString().isEmpty())
            return; // a code typed by hand stays while the name does
        // Clearing the flag lets the next call keep a code typed since, until the name is edited
        // again.
        nameEdit->setModified(false);
    }
    // Neither lookup is checked for null, so table and codeColumn must be in Schema.
    const int width = Schema::table(table)->column(codeColumn)->size;
    const QString code = GetPinyinInitials(rs.value(nameColumn).toString().trimmed()).left(width);
    rs.setValue(codeColumn, code.isEmpty() ? QVariant() : QVariant(code));
}
