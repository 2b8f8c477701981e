#pragma once

#include "denture/CatalogueNames.h"
#include "framework/TfmDataEdit.h"

class QLineEdit;

// A record window over a catalogue row that is just a name and its spelling
// code (processing objects, shades).
class NameCodeEdit : public TfmDataEdit {
    Q_OBJECT
public:
    QLineEdit *edtName;
    QLineEdit *edtSp;

protected:
    NameCodeEdit(AppContext &ctx, QWidget *owner, const CatalogueNames &names, const QString &nameCaption,
                 const QString &noName, const QString &duplicate);

    bool checkBeforePost() override;
    QWidget *firstField() const override;
    void afterOpen() override;

private:
    void proposeCode();

    CatalogueNames m_names;
    QString m_noName;
    QString m_duplicate;
};
