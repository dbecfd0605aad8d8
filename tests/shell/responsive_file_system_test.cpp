// Start on a file whose emptying takes long: the window goes on handling events while the file
// system works, so that Stop, closing the window and File > Save are taken at once, and the run
// then ends as they ask.

#include "shell/responsive_file_system.h"

#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include <QPushButton>

#include "every_service.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

// The system's file system whose OpenForWriting takes until the test lets it go on (or, should
// nothing let it, a few seconds), as emptying a file of some gigabytes does.
class TSlowOpen final : public TFileSystem {
public:
    int OpenForWriting(const std::string& name, int& handle) override {
        {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            wakeUp_.wait_for(lock, 3s, [this] { return released_; });
            waiting_ = false;
        }
        return system_.OpenForWriting(name, handle);
    }
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        return system_.Write(handle, pieces, written);
    }
    int Truncate(int handle, std::uint64_t size) override { return system_.Truncate(handle, size); }
    int Close(int handle) override { return system_.Close(handle); }

    bool Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wakeUp_.notify_all();
    }

private:
    TFileSystem& system_ = SystemFileSystem();
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool waiting_ = false;
    bool released_ = false;
};

// What the user does while the file is being emptied, and what the run then shows.
struct TActionCase {
    const char* Name;
    void (*Act)(TWindowFixture& f);
    QStringList boxes;
    bool endRequested;
    const char* nextFile; // the file bound once the run has ended
};

const TActionCase kActionCases[] = {
    {"stop_is_taken_at_once",
     [](TWindowFixture& f) { QTest::mouseClick(f.window.Button1, Qt::LeftButton); },
     {"Stopped: 0 of 3 sequences written."},
     false,
     "seq.txt"},
    {"closing_the_window_is_taken_at_once",
     [](TWindowFixture& f) { f.window.close(); },
     {"Stopped: 0 of 3 sequences written."},
     true,
     "seq.txt"},
    {"save_chooses_the_file_of_the_next_run",
     [](TWindowFixture& f) { f.ChooseOutputFile(f.PathOf(QStringLiteral("next"))); },
     {"End."},
     false,
     "next.txt"},
};

} // namespace

class TestResponsiveFileSystem : public QObject {
    Q_OBJECT

private slots:
    void windowAnswersWhileTheFileIsEmptied_data();
    void windowAnswersWhileTheFileIsEmptied();
    void openFailureComesBackAsItWas();
};

void TestResponsiveFileSystem::windowAnswersWhileTheFileIsEmptied_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kActionCases)); ++row)
        QTest::newRow(kActionCases[row].Name) << row;
}

void TestResponsiveFileSystem::windowAnswersWhileTheFileIsEmptied() {
    QFETCH(int, row);
    const TActionCase& c = kActionCases[row];
    TSlowOpen slow;
    TResponsiveFileSystem fileSystem(slow);
    TWindowFixture f(fileSystem);
    QVERIFY(f.ShowActive());
    {
        QFile earlier(f.PathOf(QStringLiteral("seq.txt")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(100000, 'x'));
    }
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq")));
    f.boxes.Shown.clear();
    f.window.Edit1->setText(QStringLiteral("1000"));
    f.window.Edit2->setText(QStringLiteral("3"));
    bool acted = false;
    QString buttonWhileWaiting;
    {
        TEveryService user([&] {
            if (acted || !slow.Waiting())
                return;
            acted = true;
            buttonWhileWaiting = f.window.Button1->text();
            c.Act(f);
            slow.Release();
        });
        QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    }

    QVERIFY2(acted, "no event was handled while the file was being emptied");
    QCOMPARE(buttonWhileWaiting, QStringLiteral("Stop"));
    QCOMPARE(f.boxes.Texts(), c.boxes);
    QCOMPARE(f.shell.EndRequested(), c.endRequested);
    QVERIFY(!f.output.IsOpen());
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.window.Button1->text(), QStringLiteral("Start"));
    const qsizetype records = c.boxes.constFirst() == QStringLiteral("End.") ? 3 : 0;
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")).size(), records * (4 + 1000 + 4));
    QCOMPARE(QString::fromStdString(f.output.Name()), f.PathOf(QString::fromLatin1(c.nextFile)));
}

// A refused open (here a folder of the output's name) is the inner file system's error, and no
// handle comes back.
void TestResponsiveFileSystem::openFailureComesBackAsItWas() {
    QTemporaryDir dir;
    TResponsiveFileSystem fileSystem;
    int handle = -7;
    QCOMPARE(fileSystem.OpenForWriting(dir.path().toStdString(), handle), EISDIR);
    QCOMPARE(handle, -7);
}

QTEST_MAIN(TestResponsiveFileSystem)
#include "responsive_file_system_test.moc"
