#pragma once

#include "framework/TfmDataEdit.h"
#include "notation/PhrasePanel.h"
#include "revisits/RevisitRecords.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <memory>

class DateBox;
class FloatingPanel;
class GridView;
class PatientListRows;
class PictureListModel;
class PictureView;
class QListView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class Report;
class RichTextBar;

// "患者复诊病历": the later visits of one patient. The strip of numbered buttons
// chooses the visit; each visit has three plain histories, six formatted notes
// (kept like the examination notes of the patient record) and its pictures.
//
// Opened with "Browse-fuZheng-" + patient id from the patient lists (the third
// part is the patient, not a visit) or "Add-fuZheng-0" from the navigation,
// which starts without a patient: the search box picks one.
class TfmFuZheng : public TfmDataEdit {
    Q_OBJECT
public:
    TfmFuZheng(AppContext &ctx, QWidget *owner);
    ~TfmFuZheng() override;

    static inline const QString kTitle = QStringLiteral("患者复诊病历");
    static inline const QString kTable = QStringLiteral("fuZheng");
    static inline const QString kAddMode = QStringLiteral("Add-fuZheng-0");

    static inline const QString kAskFirstVisit = QStringLiteral("目前不存在该用户的复诊信息,您要添加吗?");
    static inline const QString kNeedPatient = QStringLiteral("需要先选择患者!");
    static inline const QString kChoosePatient = QStringLiteral("请选择患者!");
    static inline const QString kAskSaveFirst =
        QStringLiteral("目前还有复诊数据没有保存,载入图片之前必先保存,您要保存吗?");
    static inline const QString kPictureDone = QStringLiteral("图片操作成功!");
    static inline const QString kPictureDeleted = QStringLiteral("图片已经成功删除!");
    static inline const QString kNoVisit = QStringLiteral("请先添加或选择一次复诊!");
    static inline const QString kNotAPicture = QStringLiteral("所选文件不是可以显示的图片!");
    static inline const QString kFirstPicture = QStringLiteral("已经是第一张了!");
    static inline const QString kLastPicture = QStringLiteral("已经是最后一张了!");
    static inline const QString kNoSymbolHere = QStringLiteral("光标所在控件不支持插入图像符号!");

    // Opens the window modally: the navigation's "添加病历(复诊)" without a patient,
    // the patient lists' "查看添加复诊" on one patient.
    static void openNew(AppContext &ctx, QWidget *owner);
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId);

    qint64 patientId() const { return m_patientId; }
    RevisitRecords &records() { return m_records; }

    // Patient choice.
    QLabel *lblSearch;          // "姓名/首拼查询&F", blinking red
    QLineEdit *edtSearch;
    QLineEdit *edtPatient;      // 患者姓名
    DateBox *dtVisit;           // 日期
    QLineEdit *edtNumber;       // 次数
    FloatingPanel *pnlSearch;   // " 患者查询选择"
    GridView *grdPatients;
    RecordSet *qyPatients;

    // The visit strip "就诊次数".
    QListWidget *lvVisits;

    // The formatting bar over the six notes (the note entered last).
    RichTextBar *tbRich;

    // The seven pages and their boxes.
    QTabWidget *pcPages;
    QPlainTextEdit *mmZhushu;
    QPlainTextEdit *mmXianbingshi;
    QPlainTextEdit *mmJiwangshi;
    QTextEdit *reJieCha;
    QTextEdit *reXguange;
    QTextEdit *reZhenDuan;
    QTextEdit *reZhiLiao;
    QTextEdit *reZhiLiaoJihua;
    QTextEdit *reYizhu;
    const QList<QTextEdit *> &richBoxes() const { return m_rich; }

    // Commands beside the record buttons.
    QToolButton *btnPrint;      // "打印"
    QToolButton *btnDesign;     // "修改打印"
    QToolButton *btnPhrases;    // "插入专业术语"
    QToolButton *btnToothSymbol;     // "插入牙位图"
    QToolButton *btnBabyToothSymbol; // "插入乳牙图"

    // The phrase panel: one page of lists per page of the window, only the
    // page of the window's current page shown.
    PhrasePanel *pnlPhrases = nullptr;
    static QList<PhrasePanel::Page> phrasePages();
    void showPhrasePanel();

    // The visit's pictures ("图片数据") and the large picture ("大图显示").
    QListView *lvPictures;
    QPushButton *btnLoadPicture; // "载入图片"
    QMenu *pmPictures;
    QAction *nDeletePicture;     // "删除图片"
    FloatingPanel *pnlBigPicture;
    PictureView *imgBig;
    QPushButton *btnActualSize;
    QPushButton *btnFitSize;
    QPushButton *btnPriorPicture;
    QPushButton *btnNextPicture;

    // The boxes entered last: phrases go to the memo when one was, else to the
    // rich-text box; the formatting and the symbols go to the rich-text box.
    QTextEdit *targetRich() const { return m_lastRich; }
    QPlainTextEdit *targetMemo() const { return m_lastMemo; }

    // The commands (buttons, menus and double-clicks call these).
    void searchTyped(const QString &text);
    bool choosePatient(qint64 patientId);
    bool showVisit(int position);              // the strip's k-th button, from 0
    bool insertPhrase(const QString &phrase); // as a double-click in the phrase panel
    bool insertToothSymbol(bool deciduous);
    bool insertSymbolPicture(const QImage &symbol);
    bool loadPicture();                        // asks for the file
    bool addPictureFile(const QString &file);
    bool deletePicture();                      // the selected thumbnail
    bool showBigPicture(int position);
    bool stepBigPicture(int step);             // -1 previous, +1 next
    int bigPicturePosition() const { return m_bigPosition; }
    std::unique_ptr<Report> visitReport();
    bool printClicked();
    bool designClicked();

protected:
    void prepare() override;
    bool checkBeforePost() override;
    void afterSave() override;
    QWidget *firstField() const override;
    bool previewKey(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPatientRow();
    void buildSearchPanel();
    void buildStrip();
    void buildPages();
    void buildPicturePanel();
    void buildBigPicturePanel();
    void buildCommandBar();
    QTextEdit *makeRichBox(const QString &name, const QString &caption);
    QPlainTextEdit *makeMemo(const QString &name, const QString &caption);

    void openVisits(qint64 locateId = -1);
    void fillStrip();
    void syncStrip();
    void rowShown();
    void loadPictures();
    void updateTitle();
    void updateCommands();
    void newVisitDefaults(RecordSet &rs);
    void pageChanged(int index);
    bool storeNewVisitWith(const QByteArray &picture);

    RevisitRecords m_records;
    PatientListRows *m_patientRows = nullptr;
    qint64 m_patientId = 0;
    QString m_patientName;
    QString m_modeKey;
    QList<QTextEdit *> m_rich;
    QList<QPlainTextEdit *> m_memos;
    QPointer<QTextEdit> m_lastRich;
    QPointer<QPlainTextEdit> m_lastMemo;
    QTimer *m_blink;
    PictureListModel *m_pictures;   // the visit's pictures, as the thumbnails show them
    qint64 m_thumbsPatient = -1;    // whose thumbnails the model keeps
    int m_bigPosition = -1;
};
