/*
 * Runs one camera session at a time: start() tears down the previous pipeline and builds camera,
 * image capture, recorder and session anew, and stop() takes them apart again. capture() only asks
 * for a frame; m_waitingFrame keeps the request open until a frame, an error, the timeout or
 * stop() closes it, and the outcome goes out as a signal. Without a started camera, capture() and
 * startRecording() return false with a message.
 */
#include "pictures/CameraControl.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoWidget>

CameraControl::CameraControl(QObject *parent) : QObject(parent)
{
    m_captureTimeout.setSingleShot(true);
    m_captureTimeout.setInterval(kCaptureTimeoutMs);
    connect(&m_captureTimeout, &QTimer::timeout, this, [this] {
        if (!m_waitingFrame)
            return;
        // Closing the request here means that a frame arriving after the timeout is dropped by the
        // imageCaptured handler, and that the next capture() can go ahead.
        m_waitingFrame = false;
        emit failed(QStringLiteral("摄像头没有送来图像,拍摄未完成。"));
    });
}

CameraControl::~CameraControl()
{
    stop();
}

QList<QCameraDevice> CameraControl::cameras()
{
    return QMediaDevices::videoInputs();
}

QCameraDevice CameraControl::cameraFor(const QString &id)
{
    const QList<QCameraDevice> all = cameras();
    for (const QCameraDevice &d : all)
        if (QString::fromUtf8(d.id()) == id)
            return d;
    // An empty id, or that of an unplugged camera, matches no device, so the system's default is
    // used.
    return all.isEmpty() ? QCameraDevice() : QMediaDevices::defaultVideoInput();
}

bool CameraControl::start(const QString &deviceId, QVideoWidget *output, QString *error)
{
    stop();
    const QCameraDevice device = cameraFor(deviceId);
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("没有找到摄像头。");
        return false;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = new QCamera(device, this);
    m_imageCapture = new QImageCapture(this);
    m_recorder = new QMediaRecorder(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_imageCapture);
    m_session->setRecorder(m_recorder);
    m_session->setVideoOutput(output);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString &text) {
        if (e != QCamera::NoError)
            emit failed(text);
    });
    connect(m_imageCapture, &QImageCapture::imageCaptured, this, [this](int, const QImage &frame) {
        if (!m_waitingFrame)
            return;
        m_waitingFrame = false;
        m_captureTimeout.stop();
        emit frameCaptured(frame);
    });
    connect(m_imageCapture, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString &text) {
        m_waitingFrame = false;
        m_captureTimeout.stop();
        emit failed(text);
    });
    connect(m_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString &text) {
        // Cleared before the signal, so a receiver that asks isRecording() already sees false.
        m_recording = false;
        emit failed(text);
    });
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        if (error)
            *error = m_camera->errorString();
        stop();
        return false;
    }
    return true;
}

void CameraControl::stop()
{
    // The recording ends while its session is still whole; the session then lets go of its parts
    // before they are deleted. The nulled pointers make isActive() false and let stop() run again
    // with nothing to do.
    stopRecording();
    m_waitingFrame = false;
    m_captureTimeout.stop();
    if (m_camera)
        m_camera->stop();
    if (m_session) {
        m_session->setVideoOutput(nullptr);
        m_session->setCamera(nullptr);
        m_session->setImageCapture(nullptr);
        m_session->setRecorder(nullptr);
    }
    delete m_recorder;
    delete m_imageCapture;
    delete m_camera;
    m_recorder = nullptr;
    m_imageCapture = nullptr;
    m_camera = nullptr;
    m_session.reset();
}

bool CameraControl::capture(QString *error)
{
    if (!m_camera || !m_imageCapture) {
        if (error)
            *error = QStringLiteral("设备没有开启。");
        return false;
    }
    if (m_waitingFrame) // one frame at a time; a second press while waiting adds nothing
        return true;
    if (!m_imageCapture->isReadyForCapture()) {
        if (error)
            *error = QStringLiteral("摄像头还没有准备好,请稍候再拍。");
        return false;
    }
    // Flag and timer are set before the request, so an answer that comes during the call itself is
    // still accepted.
    m_waitingFrame = true;
    m_captureTimeout.start();
    m_imageCapture->capture();
    return true;
}

bool CameraControl::startRecording(const QString &file, QString *error)
{
    if (!m_camera || !m_recorder) {
        if (error)
            *error = QStringLiteral("设备没有开启。");
        return false;
    }
    m_recorder->setOutputLocation(QUrl::fromLocalFile(file));
    m_recorder->record();
    if (m_recorder->error() != QMediaRecorder::NoError) {
        if (error)
            *error = m_recorder->errorString();
        return false;
    }
    // Set only when record() reported no immediate error; a later one resets it through
    // errorOccurred.
    m_recording = true;
    return true;
}

void CameraControl::stopRecording()
{
    if (m_recorder && m_recording)
        m_recorder->stop();
    m_recording = false;
}
