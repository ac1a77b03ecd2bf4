#pragma once
// A builtin call host for calls made outside the interpreter (fuzz targets, benchmarks): it
// owns the strings, ustrings and lists it hands to a call and the call's result temporaries,
// takes no jumps, returns or write-backs, and notes a kill. A subclass chooses the arguments.
#include <memory>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/custr.h"
#include "script/runtime/builtin_call.h"
#include "script/runtime/script_list.h"

class OwningCallHost : public BuiltinCallHost {
public:
    void WriteBack(int, const BuiltinValue&) override {}
    void PushResult(const BuiltinValue&) override {}
    CStr* NewStringTemporary() override { return NewString(std::string()); }
    CUStr* NewUStringTemporary() override { return NewUString(std::string()); }
    void Kill() override { killed_ = true; }
    void JumpTo(ScriptNode*, bool) override {}
    void Return(const BuiltinValue*) override {}
    bool IsKilled() const override { return killed_; }

protected:
    CStr* NewString(const std::string& text) {
        strings_.push_back(std::make_unique<CStr>(text.c_str()));
        return strings_.back().get();
    }
    // The text's bytes widened one to a unit.
    CUStr* NewUString(const std::string& narrow) {
        const std::u16string wide(narrow.begin(), narrow.end());
        ustrings_.push_back(std::make_unique<CUStr>());
        *ustrings_.back() = reinterpret_cast<const WChar*>(wide.c_str());
        return ustrings_.back().get();
    }
    CScriptList* NewList() {
        lists_.push_back(std::make_unique<CScriptList>());
        return lists_.back().get();
    }

private:
    bool killed_ = false;
    std::vector<std::unique_ptr<CStr>> strings_;
    std::vector<std::unique_ptr<CUStr>> ustrings_;
    std::vector<std::unique_ptr<CScriptList>> lists_;
};
