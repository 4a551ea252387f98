#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"

namespace tarnweld::ui {

// Whether a front-end can show the program where it was started.
struct Fit {
    enum class Kind {
        Suits,
        Absent,  // nothing here for it (no display, no terminal): passed over without a word
        Broken,  // what is here points at it but cannot carry it: said, then passed over
    };

    static Fit Suits() { return {Kind::Suits, {}}; }
    static Fit Absent(std::string why) { return {Kind::Absent, std::move(why)}; }
    static Fit Broken(std::string why) { return {Kind::Broken, std::move(why)}; }

    Kind kind;
    std::string reason;  // why it does not suit
};

// One way of showing the program that the build contains.
struct FrontEnd {
    std::string name;  // as TARNWELD_UI names it
    // Whether it suits here, when TARNWELD_UI asks for it or when the choice is left to the
    // order of preference.
    std::function<Fit(bool requested)> probe;
    std::function<std::unique_ptr<Backend>()> start;  // null when it could not start after all
};

// The front-ends of this build in order of preference. On Linux the last one always suits; a
// Windows program has no output to fall back on where nothing was redirected. Each
// operating system's folder defines it.
std::vector<FrontEnd> BuiltFrontEnds();

}  // namespace tarnweld::ui
