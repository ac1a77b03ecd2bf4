#pragma once
// An environment variable set (or unset, for a null value) for the life of the object, and put
// back as it was when the object goes: for a test that asks a library to behave as on another
// machine (no sound card, another driver).
#include <cstdlib>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* was = std::getenv(name);
        had_ = was != nullptr;
        if (had_) was_ = was;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), was_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string was_;
};
