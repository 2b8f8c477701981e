#pragma once

#include "common/FloatingPanel.h"
#include "patients/RecordNumbers.h"

#include <QGroupBox>
#include <functional>

class PictureBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The parts of the patient record window (TfmHZ_infoEdit), each with its own
// controls; the window wires them to the record and shows the messages.

// "病历号设置": which date parts the record number starts with, the sample, and
// the renumbering of every patient.
class RecordNumberPanel : public FloatingPanel {
    Q_OBJECT
public:
    RecordNumberPanel(QWidget *page, std::function<QDate()> today);

    QCheckBox *cbYear;
    QCheckBox *cbMonth;
    QCheckBox *cbDay;
    QCheckBox *cbSeparator;
    QLineEdit *edtSample;
    QRadioButton *rbSequence;
    QRadioButton *rbAppend;
    QPushButton *btnSaveSetting;
    QPushButton *btnRenumber;

    const RecordNumbers::Prefix &prefix() const { return m_prefix; }
    void apply(const RecordNumbers::Prefix &p);
    RecordNumbers::RenumberMode renumberMode() const;
    // Shows it under field, the first time placed whole on the page.
    void showUnder(QWidget *field);

private:
    void partClicked(RecordNumbers::Part part, bool on);

    std::function<QDate()> m_today;
    RecordNumbers::Prefix m_prefix;
};

// " 选择所需信息/添加修改信息": the entries of one pick list, a new entry, add and delete.
class PickListPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit PickListPanel(QWidget *page);

    QListWidget *lstPick;
    QLineEdit *edtPickText;
    QPushButton *btnPickAdd;
    QPushButton *btnPickDelete;

    // Lists entries with current chosen when it is one of them, under field
    // (near the bottom of the page above it), always whole on the page.
    void showFor(QWidget *field, const QStringList &entries, const QString &current);

signals:
    void chosen(const QString &entry);
};

// "相片处理": the patient's photo and how it is loaded.
class PatientPhotoBox : public QGroupBox {
    Q_OBJECT
public:
    explicit PatientPhotoBox(QWidget *page);

    PictureBox *imgPhoto;
    QLineEdit *edtPhotoSize;
    QPushButton *btnLoadPhoto;
    QPushButton *btnClearPhoto;
    QPushButton *btnPastePhoto;

    // The width a loaded photo is scaled to: the size typed, the usual 200 when
    // it is left empty or half typed.
    int photoWidth() const;
};
