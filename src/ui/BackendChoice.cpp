/*
 * Picks the front-end to run in two passes. The one requested by name is probed and started first;
 * if that fails, the others are probed in list order until one both suits and starts. Failures are
 * written to complaints along the way, and the result is null when no front-end could be started.
 */
#include "ui/BackendChoice.h"

#include <algorithm>
#include <exception>
#include <string>

#include "text/EscapedText.h"

namespace tarnweld::ui {

namespace {

std::string Names(const std::vector<FrontEnd>& frontEnds) {
    std::string names;
    for (const FrontEnd& frontEnd : frontEnds) {
        names += (names.empty() ? "" : ", ") + frontEnd.name;
    }
    return names;
}

// What the system refuses a front-end as it starts (no descriptor to spare, a display that
// refuses the toolkit) passes it over like any other front-end that cannot start.
std::unique_ptr<Backend> Start(const FrontEnd& frontEnd, std::ostream& complaints) {
    // Stays empty when start returns null, so the message then gives no cause. Only exceptions
    // derived from std::exception are caught; others leave ChooseBackend.
    std::string why;
    try {
        if (auto backend = frontEnd.start()) {
            return backend;
        }
    } catch (const std::exception& refused) {
        why = std::string(" (") + refused.what() + ")";
    }
    complaints << "tarnweld: the " << frontEnd.name << " front-end could not be started" << why
               << '\n';
    return nullptr;
}

}  // namespace

std::unique_ptr<Backend> ChooseBackend(const std::vector<FrontEnd>& frontEnds,
                                       std::string_view requested, std::ostream& complaints) {
    const auto wanted =
        std::find_if(frontEnds.begin(), frontEnds.end(),
                     [requested](const FrontEnd& f) { return f.name == requested; });
    if (wanted != frontEnds.end()) {
        // The probe is told true only for the front-end asked for by name; the second pass gives
        // false.
        const Fit fit = wanted->probe(true);
        if (fit.kind == Fit::Kind::Suits) {
            // If the start fails, Start has already reported it, and control falls through to the
            // other front-ends.
            if (auto backend = Start(*wanted, complaints)) {
                return backend;
            }
        } else {
            complaints << "tarnweld: TARNWELD_UI=" << wanted->name << ": " << fit.reason << '\n';
        }
    } else if (!requested.empty()) {
        // The requested text is escaped because it matched no known name and may hold anything,
        // even a line feed that would split the message.
        complaints << "tarnweld: TARNWELD_UI=" << text::EscapedText(requested)
                   << ": not a front-end of this build (" << Names(frontEnds) << ")\n";
    }
    for (auto frontEnd = frontEnds.begin(); frontEnd != frontEnds.end(); ++frontEnd) {
        // The requested front-end has had its turn and is not tried twice. When none matched,
        // wanted is the end iterator and nothing is skipped.
        if (frontEnd == wanted) {
            continue;
        }
        const Fit fit = frontEnd->probe(false);
        // Here only Broken is reported; any other kind that does not suit is passed over silently,
        // whereas a requested front-end is always given its reason.
        if (fit.kind == Fit::Kind::Broken) {
            complaints << "tarnweld: no " << frontEnd->name << " front-end: " << fit.reason << '\n';
        }
        if (fit.kind != Fit::Kind::Suits) {
            continue;
        }
        if (auto backend = Start(*frontEnd, complaints)) {
            return backend;
        }
    }
    return nullptr;
}

}  // namespace tarnweld::ui
