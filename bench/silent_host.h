#pragma once

// Support shared by the benches.

#include <array>
#include <string>
#include <utility>

#include "engine/run/run_host.h"

// A host that answers the fields and drops every message: the engine's own pace.
class TSilentHost final : public TRunHost {
public:
    TSilentHost(std::array<std::string, 6> fields, std::string fileName)
        : fields_(std::move(fields)), fileName_(std::move(fileName)) {}

    std::string FieldText(TParamField field) override { return fields_[field]; }
    void SetFieldText(TParamField field, const std::string& text) override { fields_[field] = text; }
    bool RnaChecked() override { return false; }
    std::string OutputFileName() override { return fileName_; }
    void PlainMessage(const std::string&) override {}
    void InformationBox(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void ServiceEvents() override {}

private:
    std::array<std::string, 6> fields_;
    std::string fileName_;
};
