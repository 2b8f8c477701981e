#pragma once

#include <QCameraDevice>
#include <QImage>
#include <QList>
#include <QMediaCaptureSession>
#include <QObject>
#include <QTimer>
#include <memory>

class QCamera;
class QImageCapture;
class QMediaRecorder;
class QVideoWidget;

// The camera of the pictures page through Qt Multimedia: a chosen device shown
// in a video widget, a frame taken as a picture, video recorded to a file.
// Everything is asynchronous: a frame arrives with frameCaptured(), and every
// failure, a frame that does not come within a few seconds included, with
// failed(), so no command waits on the device.
class CameraControl : public QObject {
    Q_OBJECT
public:
    explicit CameraControl(QObject *parent = nullptr);
    ~CameraControl() override;

    static QList<QCameraDevice> cameras();
    // The device of that id, else the system's default (null when there is none).
    static QCameraDevice cameraFor(const QString &id);

    // false with *error when there is no camera or it cannot be opened.
    bool start(const QString &deviceId, QVideoWidget *output, QString *error);
    void stop();
    bool isActive() const { return m_camera != nullptr; }

    bool capture(QString *error);
    bool startRecording(const QString &file, QString *error);
    void stopRecording();
    bool isRecording() const { return m_recording; }

    // How long a frame may take before the capture counts as failed.
    static constexpr int kCaptureTimeoutMs = 5000;

signals:
    void frameCaptured(const QImage &frame);
    void failed(const QString &message);

private:
    // Made when the camera starts: the media back end builds a pipeline for a
    // session, which an editor that never uses its camera should not pay for.
    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera *m_camera = nullptr;
    QImageCapture *m_imageCapture = nullptr;
    QMediaRecorder *m_recorder = nullptr;
    QTimer m_captureTimeout;
    bool m_recording = false;
    bool m_waitingFrame = false;
};
