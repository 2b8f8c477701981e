#pragma once

#include "common/TypeTree.h"

#include <QList>
#include <QString>
#include <QVariantList>

class Database;

// The terminology dictionary: term categories (Oral_Description_Type) and the
// terms (zy_Description) doctors pick for their notes. The rules of the term
// window live here, so they are tested without it. Every statement binds its
// values; store errors come as DbError.
class TermDictionary {
public:
    explicit TermDictionary(Database &db) : m_db(db) {}

    // The category that stands for every term.
    static inline const QString kAll = QStringLiteral("全部");

    static inline const QString kEmptyTerm = QStringLiteral("专业术语不能为空,必须填写!");
    static inline const QString kDuplicateTerm = QStringLiteral("专业术语已经存在,请重新填写!");
    static inline const QString kHasChildren = QStringLiteral("不能删除还有下级的的类别!");
    static inline const QString kDeleted = QStringLiteral("所选类别已经成功删除!");
    static inline const QString kEmptyName = QStringLiteral("类别名称不能为空!");

    using Category = TypeTreeRow;
    // In tree order: by parent, then id.
    QList<Category> categories();

    // The categories whose terms a category lists: its own id, then, for each
    // child in list order, the child's id when it has no children of its own,
    // else (recursively) those of the child's children. Intermediate categories
    // below it are not included.
    static QList<qint64> listedCategoryIds(qint64 id, const QList<Category> &all);

    // The statement and values of a category's term list; "全部" lists every term.
    struct Listing {
        QString sql;
        QVariantList values;
    };
    static Listing termListing(qint64 id, const QString &name, const QList<Category> &all);

    // The refusal of a term about to be saved, or an empty text. A new term
    // must not repeat a stored one; an edited term may.
    QString checkTerm(const QString &text, bool adding);

    qint64 addCategory(const QString &name, qint64 parentId);
    void renameCategory(qint64 id, const QString &name);

    enum class DeleteResult { Root, HasChildren, Missing, Deleted };
    // The category's terms stay (they are listed under "全部").
    DeleteResult deleteCategory(qint64 id);

private:
    Database &m_db;
};
