// The texts of a run's progress in the status bar.

#include "shell/run_progress_panel.h"

#include <QProgressBar>
#include <QTest>

using std::chrono::milliseconds;

class TestRunProgressPanel : public QObject {
    Q_OBJECT

private slots:
    void recordText_data();
    void recordText();
    void timeLeftText_data();
    void timeLeftText();
    void panelShowsTheProgress();
};

// The count is of finished records while the text names the one being written, hence one more: 11
// done gives "record 12". When all 60 are done the number stays at 60.
void TestRunProgressPanel::recordText_data() {
    QTest::addColumn<uint>("done");
    QTest::addColumn<uint>("records");
    QTest::addColumn<QString>("text");
    QTest::newRow("first_record_being_written") << 0u << 60u << "record 1 of 60";
    QTest::newRow("after_eleven") << 11u << 60u << "record 12 of 60";
    QTest::newRow("all_written_names_the_last") << 60u << 60u << "record 60 of 60";
}

void TestRunProgressPanel::recordText() {
    QFETCH(uint, done);
    QFETCH(uint, records);
    QFETCH(QString, text);
    QCOMPARE(RecordText({done, records}), text);
}

// The estimate is the mean time per finished record times the records left: 10 done in 2000 ms is
// 200 ms each, and 50 left make 10 s. With hours, the seconds are dropped: 64999 records at 250 ms
// are about 16250 s, shown as 4 h 30 min.
void TestRunProgressPanel::timeLeftText_data() {
    QTest::addColumn<uint>("done");
    QTest::addColumn<uint>("records");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("text"); // empty: no estimate
    QTest::newRow("no_record_done_yet") << 0u << 60u << 5000 << "";
    QTest::newRow("all_done") << 60u << 60u << 5000 << "";
    QTest::newRow("seconds") << 10u << 60u << 2000 << "10 s left";
    QTest::newRow("part_of_a_second_rounds_up") << 59u << 60u << 59 << "1 s left";
    QTest::newRow("minutes_and_seconds") << 1u << 3u << 62500 << "2 min 5 s left";
    QTest::newRow("hours_and_minutes") << 1u << 65000u << 250 << "4 h 30 min left";
}

void TestRunProgressPanel::timeLeftText() {
    QFETCH(uint, done);
    QFETCH(uint, records);
    QFETCH(int, elapsedMs);
    QFETCH(QString, text);
    // Turns a missing estimate into the empty string the table uses for it.
    QCOMPARE(TimeLeftText({done, records}, milliseconds(elapsedMs)).value_or(QString()), text);
}

void TestRunProgressPanel::panelShowsTheProgress() {
    TRunProgressPanel panel;
    // Three records in 3000 ms are one second each, so the 57 left give 57 s.
    panel.Show({3, 60}, milliseconds(3000));
    QCOMPARE(panel.Bar()->maximum(), 60);
    QCOMPARE(panel.Bar()->value(), 3);
    QCOMPARE(panel.RecordLabel(), QStringLiteral("record 4 of 60"));
    QCOMPARE(panel.TimeLeftLabel(), QStringLiteral("57 s left"));
    // A run of no records shows an empty bar, not a busy one.
    panel.Show({0, 0}, milliseconds(0));
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so the maximum must
    // be 1 here.
    QCOMPARE(panel.Bar()->maximum(), 1);
    QCOMPARE(panel.Bar()->value(), 0);
    QCOMPARE(panel.TimeLeftLabel(), QString());
}

QTEST_MAIN(TestRunProgressPanel)
#include "run_progress_panel_test.moc"
