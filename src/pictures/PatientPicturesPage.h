#pragma once

#include "pictures/CameraTriggers.h"
#include "pictures/PatientPictures.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

struct AppContext;
class CameraControl;
class FloatingPanel;
class PictureListModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QToolButton;
class QVideoWidget;

// A small tooth-position symbol (65 × 27) that shows itself larger (104 × 40)
// beside it while clicked, until the mouse leaves it.
class OrientationSymbol : public QLabel {
    Q_OBJECT
public:
    explicit OrientationSymbol(QWidget *parent);
    void setSymbol(const QImage &symbol);
    QLabel *large() const { return m_large; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage m_symbol;
    QLabel *m_large;
};

// A picture's caption: one line, cut with "…" where the panel is too narrow,
// the whole text in its tooltip. Its width does not follow its text, so a long
// stored caption never widens the panel, and with it the window.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(QWidget *parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One of the 2 × 2 picture panels: the picture fitted, its caption, its
// orientation symbol and the panel's three commands.
class PicturePanel : public QFrame {
    Q_OBJECT
public:
    explicit PicturePanel(int slot, QWidget *parent);

    void showRow(qint64 id, const QImage &picture, const QString &caption, const QImage &symbol);
    void clear();
    void setCurrent(bool current);
    qint64 id() const { return m_id; }
    int slot() const { return m_slot; }

    QLabel *imgPicture;
    QLabel *lblCaption;
    OrientationSymbol *imgSymbol;
    QToolButton *btnImport;  // "导入"
    QToolButton *btnSymbol;  // "改变方位"
    QToolButton *btnCaption; // "添加文字说明"

signals:
    void clicked(int slot);
    void menuRequested(int slot, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    int m_slot;
    qint64 m_id = -1;
    QImage m_picture;
};

// The page "图像信息采集" of the patient record: the patient's pictures in 2 × 2
// panels and a strip of thumbnails, import from files, the orientation symbol,
// the caption, delete, the large picture, and the camera (preview, capture,
// recording, the camera's own button) with its settings panel.
//
// Pictures belong to a saved patient: the page works only once the patient has
// an ID. Each command stores its picture row at once; a camera frame is stored
// together with the patient row being edited, in one transaction.
class PatientPicturesPage : public QWidget {
    Q_OBJECT
public:
    PatientPicturesPage(AppContext &ctx, QWidget *parent);
    ~PatientPicturesPage() override;

    static inline const QString kNotSaved = QStringLiteral("新增状态下不能进行图像采集操作!,需要在修改状态下进行!");
    static inline const QString kImportHint = QStringLiteral("导入数码图片,会自动进行大小处理 [800*600]!");
    static inline const QString kImported = QStringLiteral("文件成功被导入");
    static inline const QString kImportFailed = QStringLiteral("图片导入失败,没有改动任何数据。\n");
    static inline const QString kAskReplace = QStringLiteral("导入的图片将替换本框中的图片,确定吗?");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除本图片记录吗?");
    static inline const QString kDeleteTitle = QStringLiteral("删除确认");
    static inline const QString kNoPictureChosen = QStringLiteral("请先选中一张图片!");
    static inline const QString kNoSymbolChosen = QStringLiteral("没有选择牙位,方位符号保持原样。");
    static inline const QString kNoPatientCamera = QStringLiteral("请您在输入完姓名后敲回车键并填写完患者信息后进行该操作!");
    static inline const QString kCaptureNeedsPatient = QStringLiteral("该功能需要在新增或修改状态下进行!");
    static inline const QString kNoCamera = QStringLiteral("没有找到摄像头,请连接摄像头后再试!");
    static inline const QString kCameraFailed = QStringLiteral("摄像头出错: ");
    static inline const QString kNotStarted = QStringLiteral("    你还没有开启设备!    ");
    static inline const QString kRecordingTo = QStringLiteral("保存位置");
    static inline const QString kNoVideoFolder = QStringLiteral("录像文件夹无法建立: ");
    static inline const QString kSettingsSaved = QStringLiteral("    已经成功存储!       ");
    static inline const QString kSettingsNotSaved = QStringLiteral("设置文件无法写入: ");
    static inline const QString kBadRange = QStringLiteral("摄像延时范围必须是整数,且前一个值不大于后一个值!");
    static inline const QString kProcessRunning = QStringLiteral("进程正在运行中...");
    static inline const QString kProcessWatching = QStringLiteral("进程不存在，监视中...");
    static inline const QString kCameraTypeWithout = QStringLiteral("无驱摄像头");
    static inline const QString kCameraTypeWith = QStringLiteral("有驱摄像头");

    // The patient whose pictures are shown; -1 for a patient not saved yet.
    void setPatient(qint64 patientId);
    qint64 patientId() const { return m_patientId; }
    // The page is being entered: false (and the message) for a patient not saved yet.
    bool enter();

    // Set by the editor. mayChange: whether this user may change the record
    // (it says why not). saveWithPatient: runs the writes given, then stores the
    // patient row when it is being added or edited, all in one transaction; false
    // when anything was refused or failed (said why) and nothing was stored.
    std::function<bool()> mayChange;
    std::function<bool(const std::function<void()> &writes)> saveWithPatient;

    // --- pictures ---------------------------------------------------------
    PictureListModel *model() const { return m_model; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    qint64 currentId() const;
    // The panel showing a row (nullptr when the row is not on the panels).
    PicturePanel *panelOf(int row) const;
    int firstShownRow() const { return m_top; }

    bool importInto(int slot);   // the panel's "导入"
    bool importNew();            // "从外部载入图片"
    bool changeOrientation(int row);
    bool editCaption(int row);   // shows the caption panel
    bool saveCaption();          // the caption panel's close button
    bool deleteCurrent();        // "删除"
    bool bigPicture();           // "大图"

    // --- camera -------------------------------------------------------------
    bool startDevice();          // "开启设备"
    void stopDevice();           // "停止设备"
    bool captureClicked();       // "拍摄"
    bool recordClicked();        // "录像"
    void stopRecordClicked();    // "停止录像"
    void showCameraSettings();   // "视频设置"
    bool saveCameraSettings();   // the settings panel's "保存设置"
    bool testClicked();          // "测试"
    void stopTestClicked();      // "停止"
    void setKeyCapture(bool on); // "按键拍摄开关"
    bool startWatch();           // "开始监听"
    void endProcessClicked();    // "结束进程"
    // A frame the camera delivered: stored as a new picture with the patient row.
    bool addCapturedFrame(const QImage &frame);
    // One tick of each timer (the timers call these).
    void keyTimerTick();
    void watchTimerTick();
    void testTimerTick();
    // The tick count the key-press methods measure with (tests give their own).
    void setTicks(TickGap::Ticks ticks);
    CameraControl *camera() const { return m_camera; }
    bool deviceStarted() const { return m_started; }

    QScrollBar *sbRows;
    PicturePanel *panels[4];
    QMenu *pmPicture;
    QAction *nDelete;   // "删除"
    QAction *nBig;      // "大图"
    QAction *nImport;   // "从外部载入图片"
    QTabWidget *pcSide; // "操作区", "缩图区"
    QListView *lvThumbs;

    FloatingPanel *pnlCaption;
    QLineEdit *edtCaption;

    QComboBox *cbCamera;
    QPushButton *btnStart;      // "开启设备"
    QPushButton *btnStop;       // "停止设备"
    QPushButton *btnCapture;    // "拍摄"
    QPushButton *btnRecord;     // "录像"
    QPushButton *btnStopRecord; // "停止录像"
    QPushButton *btnSettings;   // "视频设置"
    QCheckBox *chkKeyCapture;   // "按键拍摄开关"
    QLabel *lblMediaTime;
    QLabel *lblCaptureTime;
    QLabel *lblProcess;
    FloatingPanel *pnlVideo;    // "  视频窗口"
    QVideoWidget *videoView;

    FloatingPanel *pnlCameraSettings; // "  摄像头拍照综合设置"
    QTabWidget *pcCameraSettings;
    QListWidget *lstTest;
    QPushButton *btnTest;
    QPushButton *btnTestStop;
    QPushButton *btnTestClear;
    QLineEdit *edtTestInterval;
    QLineEdit *edtLow;
    QLineEdit *edtHigh;
    QLineEdit *edtCamFile;
    QLineEdit *edtWatchInterval;
    QPushButton *btnWatch;
    QPushButton *btnEndProcess;
    QRadioButton *rbWithoutDriver;
    QRadioButton *rbWithDriver;
    QLineEdit *edtVideoFolder;
    QPushButton *btnSaveCameraSettings;

    QTimer keyTimer;   // 10 ms, the camera without a driver
    QTimer watchTimer; // the snapshot program of a camera with a driver
    QTimer testTimer;  // 10 ms, the test tab

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPanels(QWidget *host);
    void buildSide();
    void buildCameraTab(QWidget *tab);
    void buildCaptionPanel();
    void buildVideoPanel();
    void buildCameraSettings();
    void reload();
    void showRows();
    void scrollToRow(int row);
    void panelMenu(int slot, const QPoint &globalPos);
    QImage panelPicture(qint64 id);
    bool pictureAllowed(bool needsRow);
    bool cameraAllowed();
    bool storeImport(qint64 id, const QString &file);
    void updateCameraButtons();
    CameraSettings settingsFromPanel(bool *ok) const;
    void fillCameraSettings(const CameraSettings &s);
    void fillCameras();

    AppContext &m_ctx;
    PatientPictures m_pictures;
    PictureListModel *m_model;
    CameraControl *m_camera;
    CameraSettings m_settings;
    TickGap m_gap;
    qint64 m_patientId = -1;
    int m_current = -1;
    int m_top = 0;
    qint64 m_captionId = -1;
    bool m_started = false;
    bool m_loaded = false;
    QElapsedTimer m_recordClock;
    QTimer m_mediaTimer;
    qint64 m_captureStarted = 0;
};
