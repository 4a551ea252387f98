/*
 * Finds a device's label by comparing file identities, not path texts: each entry of the label
 * directory is followed to its target, and the first whose device and inode numbers match gives
 * its decoded name. A label directory that can't be opened or a device that can't be queried gives
 * an empty label.
 */
#include "platform/linux/VolumeLabel.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tarnweld::linux_platform {

namespace {

struct Node {
    dev_t device;
    ino_t inode;
    bool operator==(const Node&) const = default;
};

// The file a path leads to, links followed. (std::filesystem::equivalent refuses device
// nodes, which is all this compares.)
std::optional<Node> NodeOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return Node{status.st_dev, status.st_ino};
}

}  // namespace

std::string FindVolumeLabel(const std::string& labelDir, const std::string& devicePath) {
    struct stat status {};
    if (stat(devicePath.c_str(), &status) != 0) {
        return {};
    }
    return FindVolumeLabel(labelDir, status);
}

std::string FindVolumeLabel(const std::string& labelDir, const struct stat& status) {
    const Node device{status.st_dev, status.st_ino};
    std::error_code error;
    std::filesystem::directory_iterator link(labelDir, error);
    // The error code keeps a missing directory or a failed step from throwing; either ends the
    // search.
    for (; !error && link != std::filesystem::directory_iterator(); link.increment(error)) {
        // A dangling link gives no node, which never equals the device.
        if (NodeOf(link->path().string()) == device) {
            return DecodeLabelLinkName(link->path().filename().native());
        }
    }
    return {};
}

std::string DecodeLabelLinkName(std::string_view name) {
    constexpr std::size_t kEscapeLength = 4;  // \xHH
    std::string label;
    label.reserve(name.size());
    std::size_t at = 0;
    while (at < name.size()) {
        unsigned int byte = 0;
        // The length check keeps both digits inside the name; a cut "\x2" at its end is copied as
        // it stands.
        if (name.substr(at, 2) == "\\x" && at + kEscapeLength <= name.size()) {
            const char* digits = name.data() + at + 2;
            const auto [end, error] = std::from_chars(digits, digits + 2, byte, 16);
            // Both characters must be hex digits: "My\x20Disk" becomes "My Disk", while "\x2g"
            // stops after one digit and stays literal.
            if (error == std::errc() && end == digits + 2) {
                label.push_back(static_cast<char>(byte));
                at += kEscapeLength;
                continue;
            }
        }
        label.push_back(name[at]);
        ++at;
    }
    return label;
}

}  // namespace tarnweld::linux_platform
