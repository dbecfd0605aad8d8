#pragma once

// The part of the status bar that follows a run: a progress bar, "record k of N" for the record
// being written, and the time left once there is a record done to estimate it from. It shows
// what the run reported (TRunProgress), however often it is told; the window tells it a few
// times a second.

#include <chrono>
#include <optional>

#include <QString>
#include <QWidget>

#include "engine/run/run_host.h"

class QLabel;
class QProgressBar;

// "record 12 of 60": the record being written, or the last one once all are written.
QString RecordText(const TRunProgress& progress);

// The time left at the pace so far ("45 s left", "2 min 5 s left", "3 h 20 min left"); nothing
// before the first record is done.
std::optional<QString> TimeLeftText(const TRunProgress& progress, std::chrono::milliseconds elapsed);

class TRunProgressPanel : public QWidget {
    Q_OBJECT

public:
    explicit TRunProgressPanel(QWidget* parent = nullptr);

    // Shows where the run stands after `elapsed` since it began writing.
    void Show(const TRunProgress& progress, std::chrono::milliseconds elapsed);

    QProgressBar* Bar() const { return bar_; }
    QString RecordLabel() const;
    QString TimeLeftLabel() const;

private:
    QProgressBar* bar_;
    QLabel* record_;
    QLabel* timeLeft_;
};
