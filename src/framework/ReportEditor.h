#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTimer;
class Report;

// "修改报表": the template's HTML on the left, the filled pages beside it,
// refreshed as the clinic types; the names the report offers are listed for
// inserting. Saving writes the template back to report/ in the program folder.
class ReportEditor : public QDialog {
    Q_OBJECT
public:
    explicit ReportEditor(Report &report, QWidget *parent = nullptr);
    ~ReportEditor() override;

    bool saved() const { return m_saved; }
    bool isModified() const;

    QPlainTextEdit *editor() const { return m_edit; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    QLabel *problemLabel() const { return m_problems; }
    QListWidget *fieldList() const { return m_fields; }

public slots:
    bool save();
    void updatePreview();
    void done(int r) override;

private:
    void fillFieldList();
    void insertField();

    Report &m_report;
    QPrinter *m_printer;
    QPlainTextEdit *m_edit;
    QPrintPreviewWidget *m_preview;
    QListWidget *m_fields;
    QLabel *m_problems;
    QPushButton *m_save;
    QPushButton *m_close;
    QTimer *m_refresh;
    bool m_saved = false;
};
