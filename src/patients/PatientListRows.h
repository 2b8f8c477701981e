#pragma once

#include "patients/PatientSearchIndex.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

struct AppContext;
class RecordSet;

// The rows behind the patient list and the patient search: every patient read
// once, without the two examination notes and the photo (the large columns),
// and narrowed in memory as the user types, with the IDs PatientSearchIndex
// finds. A keystroke thus costs the index search and a row filter, never a
// statement over tens of thousands of rows. The notes are shown as plain text,
// read from the store only for the rows that are displayed.
class PatientListRows : public QObject {
    Q_OBJECT
public:
    // The patient list's columns (the notes come separately, see above).
    static inline const QString kColumns = QStringLiteral(
        "SELECT ID, hz_blh, hz_Name, hz_sex, hz_sp, hz_age, hz_birthday, hz_Tel, hz_Moblie, hz_type, hz_Medical, "
        "hz_Address, hz_Source, hz_Return_visit, hz_Member, hz_Member_Number, hz_Memo, hz_firstDate, hz_Culture, "
        "hz_Professional, hz_Email, hz_ID, hz_ZipCode, hz_Nation, COMPANYID, CREATEMAN, CREATEDATE, CREATETIME, "
        "MODIFYMAN, MODIFYDATE, MODIFYTIME FROM Oral_Patient");
    static inline const QString kOrder = QStringLiteral(" ORDER BY ID");
    // Every patient, in the order they were registered.
    static QString allPatientsSql() { return kColumns + kOrder; }

    // The doctor's name, looked up from hz_Medical (which holds the doctor's ID).
    static inline const QString kDoctor = QStringLiteral("hz_MedicalName");
    static inline const QString kInspection = QStringLiteral("hz_Oral_Inspection");
    static inline const QString kTreatment = QStringLiteral("hz_Oral_Treatment");

    // Declares the two note fields on list; call before the list is opened.
    PatientListRows(AppContext &ctx, RecordSet *list, QObject *parent = nullptr);

    // Shows the patients whose fields contain text (letters in any case), as
    // "column LIKE '%text%'" would: an empty text shows every patient who has a
    // value there. Reads every patient first when the list holds another
    // statement. Throws DbError.
    void search(const QString &text, PatientSearchIndex::Fields fields);
    // Every patient read, without a search. Throws DbError.
    void showAll();
    // Reads the patients again and repeats the search in force. Throws DbError.
    void reload();
    // After an editor saved or deleted these patients: reads only their rows
    // again (not a list of a hundred thousand), repeats the search in force and
    // makes current the patient current, when shown. Throws DbError.
    void reloadPatients(const std::vector<qint64> &ids, qint64 current);

    bool isSearching() const { return m_searching; }
    // The list holds every patient (possibly narrowed by a search), not the
    // result of another statement.
    bool holdsAllPatients() const;

    PatientSearchIndex &index() { return m_index; }
    // The note as plain text, cut to a grid cell's worth.
    static QString notePlainText(const QVariant &stored);

private:
    // Shows the rows of these patients (ascending IDs) that have been read.
    void showPatients(const std::vector<qint64> &ids);
    void ensureMap();
    void extendMap();
    void mapArrivingRows();
    void extendTable(size_t fromEntry);
    QVariant note(int row, int which) const;
    void fetchNotes(int row) const;

    AppContext &m_ctx;
    RecordSet *m_list;
    PatientSearchIndex &m_index; // shared by every patient window of the process
    // Rows read, by patient ID (ascending); inIdOrder when row order is ID order.
    std::vector<std::pair<qint64, int>> m_rowOfId;
    // The same as a table indexed by ID - m_firstId while the IDs lie close
    // together (as keys handed out one after another do): one step per hit.
    std::vector<int> m_rowAt;
    qint64 m_firstId = 0;
    bool m_inIdOrder = true;
    bool m_mapStale = true;
    int m_mapped = 0; // rows read that the map covers
    bool m_filtering = false;
    bool m_searching = false;
    QString m_text;
    PatientSearchIndex::Fields m_fields;
    std::vector<qint64> m_found; // the search's patients, for rows still arriving
    std::vector<int> m_spareRows; // storage of the filter replaced, used again
    mutable QHash<qint64, std::pair<QString, QString>> m_notes;
};
