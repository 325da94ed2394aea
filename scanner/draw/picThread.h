#pragma once

// The light-and-sharpness worker: a thread of its own that takes picture
// jobs one by one, runs the per-pixel adjustment a job names on its picture
// and sends the adjusted picture out. Jobs are put in at the front of the
// queue and taken from the back, so they run in the order they came.
//
// The adjustments are static: they keep nothing between calls and read any
// picture format (pictures that are not 32-bit are converted before their
// pixels are read as 32-bit values).

#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

// One job: the picture (replaced by the result), the adjustment (1 to 9; any
// other value leaves the picture as it is) and its two values.
struct IMAGE_INFO {
    QImage image;
    qint32 type = 0;
    qint32 value1 = 0;
    qint32 value2 = 0;
};

class picThread : public QThread {
    Q_OBJECT

public:
    // Job types.
    enum : qint32 {
        kCool = 1,
        kWarm = 2,
        kLightContrast = 3,
        kGreyScale = 4,
        kSaturation = 5,
        kBlur = 6,
        kSharpen = 7,
        kDrawFrame = 8,
        kContrast = 9,
    };
    // Pause of the loop between two looks at the queue.
    static constexpr unsigned long kIdlePollMs = 10;

    picThread();
    // Stops the loop and waits for the thread when it still runs.
    ~picThread() override;

    picThread(const picThread&) = delete;
    picThread& operator=(const picThread&) = delete;

    // Puts a copy of the job at the front of the queue; never waits for an
    // adjustment under way.
    void InsertImg(IMAGE_INFO& info);
    // Ends the loop after the job under way and waits for the thread to end.
    // The jobs still queued stay queued.
    void stopAndWait();
    // The queued jobs, front first.
    QList<IMAGE_INFO> queuedJobs() const;

    // Runs the adjustment the job names and replaces its picture.
    static void ProcessImg(IMAGE_INFO* info);

    static QImage AlgoCool(int delta, QImage* image);
    static QImage AlgoWarm(int delta, QImage* image);
    static QImage AlgoLight(int light, int contrast, QImage image);
    static QImage AlgoGreyScale(int delta, QImage* image);
    static QImage AlgoSaturation(int delta, QImage* image);
    static QImage AlgoBlur(int delta, QImage* image);
    static QImage AlgoSharpen(int delta, QImage* image);
    static QImage AlgoDrawFrame(int delta, QImage* image);
    static QImage AdjustContrast(int delta, QImage* image);

    // max when value > max, min when value < min, else value.
    static int Bound(int min, int value, int max);

signals:
    void ShowPicInDebugDlg(QImage image);

protected:
    void run() override;

private:
    std::atomic<bool> isRun{true};
    QList<IMAGE_INFO> listImageInfo;
    mutable QMutex mutex;
};
