/*
 * Reads and writes the term categories and builds the query that lists their terms. Callers load
 * the categories once and pass that list back in to get a listing, so listing itself reads nothing
 * from the store. Refusals come back as texts or result codes, and showing them is left to the
 * caller.
 */
#include "notation/TermDictionary.h"

#include "data/Database.h"

QList<TermDictionary::Category> TermDictionary::categories()
{
    QList<Category> out;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT ID, Shop_TypeParentID, Shop_TypeName FROM Oral_Description_Type ORDER BY Shop_TypeParentID, ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()});
    return out;
}

QList<qint64> TermDictionary::listedCategoryIds(qint64 id, const QList<Category> &all)
{
    return TypeTreeWalk(id, all, TypeTreeBelow::LeavesOnly);
}

// With two listed ids, 3 and 7, the condition becomes type_id IN (?,?) with the values 3 and 7 in
// the same order. The category is recognised as the one for every term by its name, not its id.
TermDictionary::Listing TermDictionary::termListing(qint64 id, const QString &name, const QList<Category> &all)
{
    if (name == kAll)
        return {QStringLiteral("SELECT * FROM zy_Description ORDER BY ID"), {}};
    const QList<qint64> ids = listedCategoryIds(id, all);
    QStringList marks;
    QVariantList values;
    for (qint64 i : ids) {
        marks << QStringLiteral("?");
        values << i;
    }
    return {QStringLiteral("SELECT * FROM zy_Description WHERE type_id IN (%1) ORDER BY ID").arg(marks.join(u',')),
            values};
}

QString TermDictionary::checkTerm(const QString &text, bool adding)
{
    if (text.trimmed().isEmpty())
        return kEmptyTerm;
    // The count runs only for a new term; an edited one would find its own stored row and be
    // refused.
    if (adding
        && m_db.scalar(QStringLiteral("SELECT count(*) FROM zy_Description WHERE type_Description=?"), {text}).toLongLong() > 0)
        return kDuplicateTerm;
    return {};
}

qint64 TermDictionary::addCategory(const QString &name, qint64 parentId)
{
    return m_db.insertRow(QStringLiteral("Oral_Description_Type"),
                          {{QStringLiteral("Shop_TypeName"), name}, {QStringLiteral("Shop_TypeParentID"), parentId}});
}

void TermDictionary::renameCategory(qint64 id, const QString &name)
{
    m_db.exec(QStringLiteral("UPDATE Oral_Description_Type SET Shop_TypeName=? WHERE ID=?"), {name, id});
}

// The existence and root checks come before the child count, so the root is reported as Root even
// when it has sub-categories.
TermDictionary::DeleteResult TermDictionary::deleteCategory(qint64 id)
{
    const QVariant name = m_db.scalar(QStringLiteral("SELECT Shop_TypeName FROM Oral_Description_Type WHERE ID=?"), {id});
    if (!name.isValid())
        return DeleteResult::Missing;
    if (name.toString() == kAll)
        return DeleteResult::Root;
    // Asked of the store, not of the tree on screen: another workstation may
    // have added a sub-category since.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Description_Type WHERE Shop_TypeParentID=?"), {id}).toLongLong() > 0)
        return DeleteResult::HasChildren;
    m_db.exec(QStringLiteral("DELETE FROM Oral_Description_Type WHERE ID=?"), {id});
    return DeleteResult::Deleted;
}
