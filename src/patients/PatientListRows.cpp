#include "patients/PatientListRows.h"

#include "framework/RecordSet.h"
#include "common/AppContext.h"

#include <QSqlQuery>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

const QString kId = QStringLiteral("ID");
// Notes read per statement: about a screenful of rows and the next.
constexpr int kNoteBatch = 100;
// A cell shows a line of text; the tooltip shows this much of a note.
constexpr int kNoteLength = 300;

} // namespace

PatientListRows::PatientListRows(AppContext &ctx, RecordSet *list, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_list(list), m_index(ctx.db.service<PatientSearchIndex>())
{
    m_list->addLookupField(kDoctor, QStringLiteral("hz_Medical"), QStringLiteral("Oral_Medical"), kId,
                           QStringLiteral("Medical_Name"), QStringLiteral("医生"));
    m_list->addComputedField(
        kInspection, ColumnType::Memo, [this](const RecordSet &, int row) { return note(row, 0); },
        QStringLiteral("口腔检查"));
    m_list->addComputedField(
        kTreatment, ColumnType::Memo, [this](const RecordSet &, int row) { return note(row, 1); },
        QStringLiteral("简要治疗过程"));
    // Large notes are not listed when a patient is about to be deleted, as pictures are not.
    m_list->setFieldVisible(kInspection, false);
    m_list->setFieldVisible(kTreatment, false);
    // The doctor is listed by name (the lookup), not by his number.
    m_list->setFieldVisible(QStringLiteral("hz_Medical"), false);

    connect(m_list, &RecordSet::reset, this, [this] {
        if (m_filtering)
            return;
        // Rows read again (a refresh, a find, another statement): the old search is gone.
        m_mapStale = true;
        m_searching = false;
        m_found.clear();
        m_notes.clear();
    });
    // Rows arriving from a background read extend the map a batch at a time, so
    // the first search does not map a million rows at once.
    connect(m_list, &RecordSet::rowsInserted, this, [this] { mapArrivingRows(); });
    // Rows still being read while a search is shown: those it found join the list.
    connect(m_list, &RecordSet::loadedRowsAppended, this, [this] {
        mapArrivingRows();
        if (!m_searching)
            return;
        const qint64 current = m_list->currentId();
        showPatients(m_found);
        if (current >= 0) // still shown: rows only join
            m_list->setCurrentRow(m_list->find(kId, current));
    });
    connect(m_list, &RecordSet::rowsRemoved, this, [this] { m_mapStale = true; });
    connect(m_list, &RecordSet::loadedRowsChanged, this, [this] { m_mapStale = true; });
}

bool PatientListRows::holdsAllPatients() const
{
    return m_list->isOpen() && m_list->sql() == allPatientsSql() && m_list->sqlValues().isEmpty();
}

void PatientListRows::ensureMap()
{
    if (!m_mapStale) {
        extendMap();
        if (!m_mapStale)
            return;
    }
    m_rowOfId.clear();
    m_rowAt.clear();
    m_mapped = 0;
    m_inIdOrder = true;
    m_mapStale = false;
    const int idField = m_list->fieldIndex(kId);
    const int n = m_list->loadedRowCount();
    m_rowOfId.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const QVariant v = m_list->loadedValue(r, idField);
        if (v.isNull())
            continue; // a row being added has no ID yet
        const qint64 id = v.toLongLong();
        if (!m_rowOfId.empty() && id <= m_rowOfId.back().first)
            m_inIdOrder = false;
        m_rowOfId.emplace_back(id, r);
    }
    if (!m_inIdOrder)
        std::sort(m_rowOfId.begin(), m_rowOfId.end());
    m_mapped = n;
    extendTable(0);
}

void PatientListRows::mapArrivingRows()
{
    if (m_list->isReading() && holdsAllPatients())
        ensureMap();
    else
        m_mapStale = true;
}

void PatientListRows::extendMap()
{
    const int n = m_list->loadedRowCount();
    if (m_mapped >= n)
        return;
    const int idField = m_list->fieldIndex(kId);
    const size_t from = m_rowOfId.size();
    for (int r = m_mapped; r < n; ++r) {
        const QVariant v = m_list->loadedValue(r, idField);
        if (v.isNull() || !m_inIdOrder || (!m_rowOfId.empty() && v.toLongLong() <= m_rowOfId.back().first)) {
            // A row without an ID yet, or out of order: mapped whole when next needed.
            m_mapStale = true;
            return;
        }
        m_rowOfId.emplace_back(v.toLongLong(), r);
    }
    m_mapped = n;
    extendTable(from);
}

void PatientListRows::extendTable(size_t from)
{
    if (m_rowOfId.empty()) {
        m_rowAt.clear();
        return;
    }
    if (from == 0 || m_rowAt.empty()) {
        from = 0;
        m_rowAt.clear();
        m_firstId = m_rowOfId.front().first;
    }
    const qint64 span = m_rowOfId.back().first - m_firstId + 1;
    if (span > qint64(m_rowOfId.size()) * 4 + 1024) {
        m_rowAt.clear();
        m_rowAt.shrink_to_fit();
        return;
    }
    m_rowAt.resize(size_t(span), -1);
    for (size_t i = from; i < m_rowOfId.size(); ++i)
        m_rowAt[size_t(m_rowOfId[i].first - m_firstId)] = m_rowOfId[i].second;
}

void PatientListRows::search(const QString &text, PatientSearchIndex::Fields fields)
{
    if (!holdsAllPatients()) {
        m_list->setSql(allPatientsSql());
        m_list->open();
    }
    m_index.search(text, fields, m_found);
    showPatients(m_found);
    m_searching = true;
    m_text = text;
    m_fields = fields;
}

void PatientListRows::showPatients(const std::vector<qint64> &ids)
{
    ensureMap();

    std::vector<int> rows = std::move(m_spareRows); // the last filter's storage, empty
    rows.reserve(ids.size());
    const auto byId = [](const std::pair<qint64, int> &p, qint64 id) { return p.first < id; };
    if (!m_rowAt.empty()) {
        for (qint64 id : ids) {
            const qint64 at = id - m_firstId;
            if (at >= 0 && at < qint64(m_rowAt.size()) && m_rowAt[size_t(at)] >= 0)
                rows.push_back(m_rowAt[size_t(at)]);
        }
    } else if (ids.size() * 16 < m_rowOfId.size()) {
        // Few hits: look each up.
        for (qint64 id : ids) {
            const auto it = std::lower_bound(m_rowOfId.begin(), m_rowOfId.end(), id, byId);
            if (it != m_rowOfId.end() && it->first == id)
                rows.push_back(it->second);
        }
    } else {
        // Many: walk both ascending lists together.
        auto it = m_rowOfId.begin();
        for (qint64 id : ids) {
            while (it != m_rowOfId.end() && it->first < id)
                ++it;
            if (it == m_rowOfId.end())
                break;
            if (it->first == id)
                rows.push_back(it->second);
        }
    }
    // Patients registered since the list was read are not in it; the rows keep the list's order.
    if (!m_inIdOrder)
        std::sort(rows.begin(), rows.end());

    m_filtering = true;
    m_list->setRowFilter(std::move(rows), &m_spareRows);
    m_filtering = false;
}

void PatientListRows::showAll()
{
    if (holdsAllPatients()) {
        m_filtering = true;
        m_list->clearRowFilter();
        m_filtering = false;
    } else {
        m_list->setSql(allPatientsSql());
        m_list->open();
    }
    m_searching = false;
}

void PatientListRows::reload()
{
    const bool searching = m_searching;
    const QString text = m_text;
    const PatientSearchIndex::Fields fields = m_fields;
    const qint64 current = m_list->currentId();
    m_list->open();
    if (searching && holdsAllPatients())
        search(text, fields);
    if (current >= 0)
        m_list->locate(kId, current);
}

void PatientListRows::reloadPatients(const std::vector<qint64> &ids, qint64 current)
{
    for (qint64 id : ids) {
        m_notes.remove(id);
        m_list->reloadRow(kId, id);
    }
    // The index learns the changes from the change log when it searches.
    if (m_searching && holdsAllPatients())
        search(m_text, m_fields);
    if (current >= 0) {
        const int row = m_list->find(kId, current);
        if (row >= 0)
            m_list->setCurrentRow(row);
    }
}

QString PatientListRows::notePlainText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    QString t = stored.typeId() == QMetaType::QByteArray ? QString::fromUtf8(stored.toByteArray()) : stored.toString();
    if (Qt::mightBeRichText(t))
        t = QTextDocumentFragment::fromHtml(t).toPlainText();
    t = t.simplified();
    t.remove(QChar::ObjectReplacementCharacter); // pasted pictures
    if (t.size() > kNoteLength)
        t = t.left(kNoteLength) + QStringLiteral("…");
    return t;
}

QVariant PatientListRows::note(int row, int which) const
{
    const QVariant idValue = m_list->value(row, kId);
    if (idValue.isNull())
        return {};
    const qint64 id = idValue.toLongLong();
    auto it = m_notes.constFind(id);
    if (it == m_notes.cend()) {
        fetchNotes(row);
        it = m_notes.constFind(id);
        if (it == m_notes.cend())
            return {};
    }
    const QString &t = which == 0 ? it->first : it->second;
    return t.isEmpty() ? QVariant() : QVariant(t);
}

void PatientListRows::fetchNotes(int row) const
{
    QVariantList ids;
    QString marks;
    for (int r = row; r < m_list->rowCount() && ids.size() < kNoteBatch; ++r) {
        const QVariant v = m_list->value(r, kId);
        if (v.isNull() || m_notes.contains(v.toLongLong()))
            continue;
        marks += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        ids << v.toLongLong();
    }
    if (ids.isEmpty())
        return;
    try {
        QSqlQuery q = m_ctx.db.query(QStringLiteral("SELECT ID, hz_Oral_Inspection, hz_Oral_Treatment FROM Oral_Patient "
                                                    "WHERE ID IN (")
                                         + marks + u')',
                                     ids);
        while (q.next())
            m_notes.insert(q.value(0).toLongLong(), {notePlainText(q.value(1)), notePlainText(q.value(2))});
    } catch (const DbError &) {
        return; // shown empty; the next paint asks again
    }
    // Patients deleted meanwhile have no notes.
    for (const QVariant &id : ids)
        if (!m_notes.contains(id.toLongLong()))
            m_notes.insert(id.toLongLong(), {});
}
