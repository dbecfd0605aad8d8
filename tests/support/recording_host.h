#pragma once

// A run host for tests: six field texts, the RNA flag and a file name, with a log of every
// message, status and field change in the order the run asked for them, and of the progress
// that the run reported. A test stops the run by setting Stop, and sees where the run told its
// start and end among the rest by setting LogEvents.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/run/run_host.h"

class TRecordingHost : public TRunHost {
public:
    std::array<std::string, 6> Fields{"25", "25", "25", "25", "100", "1"};
    bool Rna = false;
    std::string FileName;
    std::vector<std::string> Log;
    // Runs inside ServiceEvents, for tests that act in the middle of a run.
    std::function<void()> OnServiceEvents;
    int ServiceCalls = 0;
    std::vector<TRunProgress> Progresses;
    bool Stop = false;
    // RunStarted and RunEnded go into the log too ("run started", "run ended: completed").
    bool LogEvents = false;

    std::string FieldText(TParamField field) override { return Fields[field]; }
    void SetFieldText(TParamField field, const std::string& text) override;
    bool RnaChecked() override { return Rna; }
    std::string OutputFileName() override { return FileName; }
    void PlainMessage(const std::string& text) override { Log.push_back("message: " + text); }
    void InformationBox(const std::string& text) override { Log.push_back("information: " + text); }
    void SetStatus(const std::string& text) override { Log.push_back("status: " + text); }
    void ServiceEvents() override;
    void Progress(const TRunProgress& progress) override { Progresses.push_back(progress); }
    bool StopRequested() override { return Stop; }
    void RunStarted() override;
    void RunEnded(TRunEnd end) override;

    void SetPercents(const std::string& a, const std::string& c, const std::string& g, const std::string& t);
};
