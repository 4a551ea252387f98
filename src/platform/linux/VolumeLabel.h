#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace tarnweld::linux_platform {

// The label of the file system on a device, from the links that udev keeps in labelDir (each
// named after a label and pointing at its device). Empty when no link points at the device.
std::string FindVolumeLabel(const std::string& labelDir, const std::string& devicePath);
// The same for a device whose status was found already (a device path may lead through a file
// system a program serves, so its status may have to be asked with a bounded wait).
std::string FindVolumeLabel(const std::string& labelDir, const struct stat& device);

// A link name as udev writes it, with "\xHH" standing for a byte it would not put in a name.
std::string DecodeLabelLinkName(std::string_view name);

}  // namespace tarnweld::linux_platform
