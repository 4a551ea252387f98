#pragma once

namespace tarnweld::linux_platform {

// Fills each of descriptors 0, 1 and 2 that the program was started without, so that nothing
// the program opens later takes its number: the log would go into the program's own signal
// pipe. The stand-in is /dev/null opened the wrong way round, so that reading standard input
// or writing standard output still fails as the closed descriptor would have.
void FillClosedStandardDescriptors();

}  // namespace tarnweld::linux_platform
