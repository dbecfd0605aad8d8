// The window's run host against a fake view: what the window is asked to show for each call of a
// run, with no window and no toolkit.

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/run/generation_run.h"
#include "shell/window_run_host.h"
#include "tests/support/temp_folder.h"

namespace {

using TLog = std::vector<std::string>;

// Records what the host asks of the window. Each call that would show something, service events or
// change the window's state appends one line to Log, in call order, while the reading methods
// leave no trace. The table's cases drive a real host, directly or through a whole run, and
// compare the complete Log; the last test relies on the silent readers to demand an empty one.
class TFakeView final : public TRunView {
public:
    // Indexed by TParamField in the order a, c, g, t, length, count. The four percentages add up
    // to 100, so a run left at these values needs no correction.
    std::array<std::string, 6> Fields{"25", "25", "25", "25", "100", "1"};
    bool Rna = false;
    std::string FileName;
    TLog Log;

    std::string FieldText(TParamField field) const override { return Fields[field]; }
    void SetFieldText(TParamField field, const std::string& text) override {
        // Must keep the order of TParamField, since the same index picks the name here and the
        // text in Fields.
        static const char* const kNames[] = {"a", "c", "g", "t", "length", "count"};
        // The text is stored as well as logged, so a run that corrects a field reads the corrected
        // value back.
        Fields[field] = text;
        Log.push_back(std::string("field ") + kNames[field] + ": " + text);
    }
    bool RnaChecked() const override { return Rna; }
    std::string ChosenFileName() const override { return FileName; }
    void ShowPlainMessage(const std::string& text) override { Log.push_back("plain: " + text); }
    void ShowInformationBox(const std::string& text) override { Log.push_back("information: " + text); }
    void ShowStatus(const std::string& text) override { Log.push_back("status: " + text); }
    void ServiceWindowEvents() override { Log.push_back("service"); }
    void RunWriting() override { Log.push_back("writing"); }
    void RunAtRest() override { Log.push_back("at rest"); }
};

// Runs the generation through the host into a file of its own, or with none chosen.
void RunThrough(TWindowRunHost& host, TFakeView& view, bool fileChosen) {
    // Declared before the output so that it is destroyed after it.
    TTempFolder folder;
    TOutputFile output;
    // Without a choice both the view's name stays empty and the output stays unbound.
    if (fileChosen) {
        view.FileName = folder / "out.txt";
        output.Bind(view.FileName);
    }
    TRandomSource source;
    RunGeneration(host, output, source);
}

// One row: act drives the host, and shown is the entire log it must leave, in order.
struct THostCase {
    const char* Name;
    std::function<void(TWindowRunHost&, TFakeView&)> act;
    TLog shown;
};

class WindowRunHost : public testing::TestWithParam<THostCase> {};

TEST_P(WindowRunHost, ShowsWhatTheRunTells) {
    TFakeView view;
    TWindowRunHost host(view);
    // With no interval every ServiceEvents reaches the view, so the expected logs don't depend on
    // how fast the test runs. It is set before act, so that a case can still choose its own
    // interval.
    host.SetServiceInterval(std::chrono::nanoseconds::zero());
    GetParam().act(host, view);
    // Whole logs are compared, so an extra, missing or reordered call fails the case.
    EXPECT_EQ(view.Log, GetParam().shown);
}

const THostCase kHostCases[] = {
    // The texts are shown as they are; none of them turns Start into Stop or back.
    {"computing_status_is_only_shown",
     [](TWindowRunHost& host, TFakeView&) { host.SetStatus(kComputingStatus); },
     {"status: Computing... Please wait"}},
    {"ready_status_is_only_shown",
     [](TWindowRunHost& host, TFakeView&) { host.SetStatus(kReadyStatus); },
     {"status: Ready"}},
    {"end_message_is_only_a_box",
     [](TWindowRunHost& host, TFakeView&) { host.PlainMessage(kEndMessage); },
     {"plain: End."}},
    {"information_box",
     [](TWindowRunHost& host, TFakeView&) { host.InformationBox("Writing file not selected!"); },
     {"information: Writing file not selected!"}},
    {"field_change", [](TWindowRunHost& host, TFakeView&) { host.SetFieldText(pfPercentT, "25"); }, {"field t: 25"}},
    // The events do.
    {"start_makes_the_window_writing", [](TWindowRunHost& host, TFakeView&) { host.RunStarted(); }, {"writing"}},
    {"completed_puts_it_at_rest", [](TWindowRunHost& host, TFakeView&) { host.RunEnded(reCompleted); }, {"at rest"}},
    {"stopped_puts_it_at_rest", [](TWindowRunHost& host, TFakeView&) { host.RunEnded(reStopped); }, {"at rest"}},
    {"failed_puts_it_at_rest", [](TWindowRunHost& host, TFakeView&) { host.RunEnded(reFailed); }, {"at rest"}},
    {"refused_puts_it_at_rest", [](TWindowRunHost& host, TFakeView&) { host.RunEnded(reRefused); }, {"at rest"}},
    // A whole run: Stop while it computes, Start again before its closing box.
    {"run_of_one_record",
     [](TWindowRunHost& host, TFakeView& view) { RunThrough(host, view, true); },
     {"status: Computing... Please wait", "writing", "service", "service", "at rest", "status: Ready", "plain: End.",
      "service"}},
    {"run_corrected_and_refused",
     [](TWindowRunHost& host, TFakeView& view) {
         // 25 + 25 + 25 + 15 is 90, so the run reports the low sum and raises T by the missing 10
         // to 25. With no file chosen it is then refused, and neither "writing" nor a status
         // appears.
         view.Fields[pfPercentT] = "15";
         RunThrough(host, view, false);
     },
     {"plain: Sum of percent values is lower than 100%", "field t: 25", "at rest",
      "information: Writing file not selected!"}},
    {"run_stopped_after_its_first_record",
     [](TWindowRunHost& host, TFakeView& view) {
         view.Fields[pfCount] = "3";
         // The request is made before the run begins, hence 0 of 3 in the message and a single
         // "service" before "at rest", where the one-record run has two. A BeginRun after it would
         // clear the request.
         host.RequestStop();
         RunThrough(host, view, true);
     },
     {"status: Computing... Please wait", "writing", "service", "at rest", "status: Ready",
      "information: Stopped: 0 of 3 sequences written.", "service"}},
    // The toolkit gets the events every few milliseconds only.
    {"service_is_throttled",
     [](TWindowRunHost& host, TFakeView&) {
         // An hour outlasts the test: the first call goes through and the second falls inside the
         // interval, leaving one "service".
         host.SetServiceInterval(std::chrono::hours(1));
         host.ServiceEvents();
         host.ServiceEvents();
     },
     {"service"}},
    // Once the program is ending, the run is abandoned after the toolkit has handed back.
    {"end_abandons_the_run_after_servicing",
     [](TWindowRunHost& host, TFakeView&) {
         // With no grace period the run is due to be abandoned as soon as the end is requested.
         host.SetAbandonAfter(std::chrono::milliseconds::zero());
         host.RequestEnd();
         // Asking for the end also counts as asking for a stop.
         EXPECT_TRUE(host.StopRequested());
         EXPECT_THROW(host.ServiceEvents(), ERunAbandoned);
     },
     {"service"}},
};

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WindowRunHost, testing::ValuesIn(kHostCases),
                         [](const testing::TestParamInfo<THostCase>& info) { return std::string(info.param.Name); });

TEST(WindowRunHostState, ReadsTheViewAndKeepsTheRunsProgressAndStop) {
    TFakeView view;
    view.Fields[pfLength] = "7";
    view.Rna = true;
    view.FileName = "x.fa";
    TWindowRunHost host(view);
    EXPECT_EQ(host.FieldText(pfLength), "7");
    EXPECT_TRUE(host.RnaChecked());
    EXPECT_EQ(host.OutputFileName(), "x.fa");
    host.Progress({1, 2, 7, 14});
    host.RequestStop();
    EXPECT_EQ(host.LastProgress(), (TRunProgress{1, 2, 7, 14}));
    EXPECT_TRUE(host.StopRequested());
    // A new run starts with neither.
    host.BeginRun();
    // Progress is absent after BeginRun, not a record of zeros.
    EXPECT_FALSE(host.LastProgress());
    EXPECT_FALSE(host.StopRequested());
    // Reading fields, taking progress, requesting a stop and beginning a run all leave the window
    // untouched.
    EXPECT_TRUE(view.Log.empty());
}

} // namespace
