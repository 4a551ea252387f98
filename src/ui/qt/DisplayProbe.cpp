/*
 * Decides whether a Qt window can open by making a trial connection to the X11 or Wayland display
 * that the environment names. A platform set in QT_QPA_PLATFORM is tested as given; otherwise X11
 * is tried before Wayland, and the first that answers is written to QT_QPA_PLATFORM so that Qt
 * takes the display just tested. Having no display at all is reported as absent, and one that does
 * not answer as broken, with the variables named in the reason.
 */
#include "ui/qt/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/EscapedText.h"

namespace tarnweld::ui {

namespace {

// An unset variable and an empty one both come back as an empty string.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool XDisplayAnswers() {
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // object is released either way.
    xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// A name without a slash lives in the runtime directory, and no name means "wayland-0", as the
// Wayland client library has it.
bool WaylandDisplayAnswers(const std::string& given) {
    const std::string name = given.empty() ? "wayland-0" : given;
    const std::string path =
        name.find('/') == std::string::npos ? Variable("XDG_RUNTIME_DIR") + "/" + name : name;
    sockaddr_un address{};
    // The path needs room for its terminating null: with the 108 bytes Linux gives sun_path, 107
    // characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answers =
        connect(fd, static_cast<const sockaddr*>(static_cast<const void*>(&address)),
                sizeof address) == 0;
    close(fd);
    return answers;
}

bool QtHasWayland() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}).isEmpty();
}

// Qt takes the platform from QT_QPA_PLATFORM where it is set; other front-ends are not second-
// guessed, only the two desktops.
Fit ProbeChosenPlatform(std::string_view platform) {
    // Matching by substring also takes variants and lists: "wayland;xcb" sets both flags, and X11
    // is then tried first.
    const bool xcb = platform.find("xcb") != std::string_view::npos;
    const bool wayland = platform.find("wayland") != std::string_view::npos;
    if (!xcb && !wayland) {
        return Fit::Suits();
    }
    if (xcb && XDisplayAnswers()) {
        return Fit::Suits();
    }
    // Without its plugin Qt ends the program, however well the display answers.
    if (wayland && !QtHasWayland()) {
        return Fit::Broken("QT_QPA_PLATFORM=" + text::EscapedText(platform) +
                           " names a platform that this Qt does not have");
    }
    // With WAYLAND_DISPLAY unset this still tries wayland-0, whereas ProbeDisplay skips Wayland
    // then.
    if (wayland && WaylandDisplayAnswers(Variable("WAYLAND_DISPLAY"))) {
        return Fit::Suits();
    }
    return Fit::Broken("the display that QT_QPA_PLATFORM=" + text::EscapedText(platform) +
                       " names does not answer");
}

}  // namespace

Fit ProbeDisplay(bool) {
    const std::string chosen = Variable("QT_QPA_PLATFORM");
    if (!chosen.empty()) {
        return ProbeChosenPlatform(chosen);
    }
    const std::string x = Variable("DISPLAY");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) {
        return Fit::Absent("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    if (!x.empty() && XDisplayAnswers()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return Fit::Suits();
    }
    if (!wayland.empty() && QtHasWayland() && WaylandDisplayAnswers(wayland)) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return Fit::Suits();
    }
    std::string names;
    if (!x.empty()) {
        names = "DISPLAY=" + text::EscapedText(x);
    }
    if (!wayland.empty()) {
        // With both variables set, the reason lists both, separated by a comma.
        names += (names.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + text::EscapedText(wayland));
    }
    return Fit::Broken("the display does not answer (" + names + ")");
}

}  // namespace tarnweld::ui
