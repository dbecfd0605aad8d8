/*
 * Checks when TServiceThrottle lets a call through, without waiting for real time. Each throttle
 * reads FakeClock, which returns the shared fakeNow, so time passes only when a test changes that
 * variable.
 */
#include "shell/service_throttle.h"

#include <QTest>

namespace {

TServiceThrottle::TClock::time_point fakeNow;
TServiceThrottle::TClock::time_point FakeClock() {
    return fakeNow;
}

} // namespace

class TestServiceThrottle : public QObject {
    Q_OBJECT

private slots:
    void firstCallIsDueThenEveryInterval() {
        using namespace std::chrono_literals;
        fakeNow = TServiceThrottle::TClock::time_point(1h);
        TServiceThrottle throttle(5ms, FakeClock);
        QVERIFY(throttle.Due());
        QVERIFY(!throttle.Due());
        fakeNow += 4ms;
        QVERIFY(!throttle.Due());
        // 4 ms + 1 ms is exactly the interval, and the bound itself already counts as due.
        fakeNow += 1ms;
        QVERIFY(throttle.Due());
        QVERIFY(!throttle.Due());
        fakeNow += 1h;
        QVERIFY(throttle.Due());
    }

    void zeroIntervalIsAlwaysDue() {
        // fakeNow stands still here, so all three calls fall on the same instant.
        TServiceThrottle throttle(std::chrono::nanoseconds::zero(), FakeClock);
        for (int i = 0; i < 3; ++i)
            QVERIFY(throttle.Due());
    }

    void clockAtItsEpochIsNoSpecialCase() {
        using namespace std::chrono_literals;
        // The first call must be due even when the clock reads zero.
        fakeNow = TServiceThrottle::TClock::time_point();
        TServiceThrottle throttle(5ms, FakeClock);
        QVERIFY(throttle.Due());
        QVERIFY(!throttle.Due());
    }
};

QTEST_APPLESS_MAIN(TestServiceThrottle)
#include "service_throttle_test.moc"
