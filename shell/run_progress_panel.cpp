/*
 * Turns a run's counts into a bar and two texts. Show works everything out afresh from the counts
 * and elapsed time it is given, so the estimate rests on the average pace of the whole run. The
 * two text functions need no widget.
 */
#include "shell/run_progress_panel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

QString RecordText(const TRunProgress& progress) {
    const std::uint32_t current = std::min(progress.RecordsDone + 1, progress.Records);
    return QStringLiteral("record %1 of %2").arg(current).arg(progress.Records);
}

std::optional<QString> TimeLeftText(const TRunProgress& progress, std::chrono::milliseconds elapsed) {
    // With none done the pace would divide by zero; with more done than Records the unsigned
    // subtraction would wrap.
    if (progress.RecordsDone == 0 || progress.RecordsDone >= progress.Records)
        return std::nullopt;
    // 12 of 60 done in 9000 ms gives 750 ms each, so the 48 left take 36 s.
    const double perRecord = static_cast<double>(elapsed.count()) / progress.RecordsDone;
    const double leftMs = perRecord * (progress.Records - progress.RecordsDone);
    // Rounded up: "0 s left" would say the run is over.
    const auto seconds = static_cast<long long>((leftMs + 999) / 1000);
    if (seconds < 60)
        return QStringLiteral("%1 s left").arg(std::max(seconds, 1LL));
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min left").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// The bar and labels are made without a parent; addWidget hands them to the panel, which then
// deletes them.
TRunProgressPanel::TRunProgressPanel(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar), record_(new QLabel), timeLeft_(new QLabel) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_->setFixedWidth(160);
    bar_->setTextVisible(true);
    layout->addWidget(bar_);
    layout->addWidget(record_);
    layout->addWidget(timeLeft_);
}

void TRunProgressPanel::Show(const TRunProgress& progress, std::chrono::milliseconds elapsed) {
    // A bar of 0..0 would run back and forth as if busy; a run of no records shows nothing.
    bar_->setRange(0, static_cast<int>(std::max<std::uint32_t>(progress.Records, 1)));
    bar_->setValue(static_cast<int>(progress.RecordsDone));
    record_->setText(RecordText(progress));
    const std::optional<QString> left = TimeLeftText(progress, elapsed);
    timeLeft_->setText(left.value_or(QString()));
    timeLeft_->setVisible(left.has_value());
    setVisible(true);
}

QString TRunProgressPanel::RecordLabel() const {
    return record_->text();
}

// isVisibleTo ignores whether the panel itself is on screen, so only Show's hiding of the label
// empties the answer.
QString TRunProgressPanel::TimeLeftLabel() const {
    return timeLeft_->isVisibleTo(this) ? timeLeft_->text() : QString();
}
