#pragma once
// A replaceable service: an interface whose implementation is installed at run time by the
// composition root (InstallServerServices, InstallClientServices), or by a test. The installer
// keeps its implementation alive while it is installed.
//
// An interface with a body for every method is its own "nothing there" answer, and that one is
// in force until an implementation is installed (and again after null is). An abstract
// interface has no answer of its own: asking its slot while nothing is installed is a fault of
// our own code (an install missed), and the program stops naming the interface rather than run
// on with an answer that nobody gave.
#include <type_traits>
#include <typeinfo>

// Writes "no <interface> is installed" to standard error and aborts.
[[noreturn]] void ServiceSlotEmpty(const char* interfaceName);

template <class Services, bool kAbstract = std::is_abstract_v<Services>>
class ServiceSlot {
public:
    // The implementation in force (never null).
    Services& Get() { return current_ ? *current_ : empty_; }

    // Installs an implementation (null puts back the empty one); answers the previous one, or
    // null when the empty one was in force.
    Services* Set(Services* services) {
        Services* previous = current_;
        current_ = services;
        return previous;
    }

private:
    Services empty_;
    Services* current_ = nullptr;
};

template <class Services>
class ServiceSlot<Services, true> {
public:
    // The implementation installed; stops the program when there is none.
    Services& Get() {
        if (!current_)
            ServiceSlotEmpty(typeid(Services).name());
        return *current_;
    }
    bool Installed() const { return current_ != nullptr; }

    // Installs an implementation (null leaves none); answers the previous one.
    Services* Set(Services* services) {
        Services* previous = current_;
        current_ = services;
        return previous;
    }

private:
    Services* current_ = nullptr;
};
